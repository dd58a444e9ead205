// The bytes that show the display grid on a terminal, worked out from its
// terminfo strings alone. The writer keeps what the terminal shows (as it
// last drew it: every cell's glyph and look, the cursor, the attributes, the
// scroll region) and sends only what turns that into the next grid, by the
// cheapest means the entry offers: one combined SGR per change, the shortest
// move, scrolling rows that moved as a whole, and erasing the end of a row.
// It writes nothing itself: the terminal object sends what it returns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_grid.h"
#include "platform/terminal/terminal_strings.h"

namespace vtx {

// How the 16 PC colours are shown, chosen by the terminal object: as they are
// (a terminal of 16 colours or more), as 8 colours with bold for the bright
// foregrounds, or with no colour at all (reverse video for the highlight
// backgrounds 7 and 4).
enum class ColourMode { None, Eight, Sixteen };

class TerminalWriter {
 public:
  // screenRows: the terminal's height, for the scroll region given back
  // (at least the rows drawn); screenCols: its width. On a terminal wider
  // than the screen nothing past column 80 is coloured: erases and scrolls
  // reach the terminal's right edge, so they are done in its default
  // background there.
  TerminalWriter(const TerminalStrings& strings, ColourMode mode, int screenRows = kScreenRows,
                 int screenCols = kScreenCols);

  // What takes the terminal at the start: the alternate screen, the keypad's
  // keys, the cursor hidden, plain attributes and a clear screen.
  std::string Enter();
  // What gives it back, on every way out: the full scroll region, plain
  // attributes, the cursor shown, the keypad and the screen as they were
  // (where the entry has no alternate screen, a clear one). The screen
  // counts as unknown afterwards.
  std::string Leave();
  // The bytes that turn what the terminal shows into the first `rows` rows
  // of grid (25, or 24 for a folded screen), the cursor shown and placed as
  // the grid says. The first call after construction or Invalidate() draws
  // every cell.
  std::string Draw(const DisplayGrid& grid, int rows);
  // The screen is unknown (a resize, a shell, an image): the next Draw
  // draws it all.
  void Invalidate();
  // Plain text lines from row 0 on a clear screen (a notice); the screen
  // counts as unknown afterwards.
  std::string Notice(const std::vector<std::string>& lines);
  // The terminal's height or width changed (the screen counts as unknown).
  void SetScreenRows(int screenRows);
  void SetScreenCols(int screenCols);

  // What the terminal shows in a cell, as far as the eye can tell.
  struct Pen {
    std::int8_t Fg = -1, Bg = -1;  // terminal colour numbers, -1: the terminal's default
    bool Bold : 1 = false, Blink : 1 = false, Rev : 1 = false;
    bool operator==(const Pen&) const = default;
  };
  // Eight bytes: the writer holds a few screens of them.
  struct Look {
    char32_t Glyph = U' ';
    Pen Ink;
    bool Known = false;
    bool operator==(const Look&) const = default;
  };
  // Everything the writer believes about the terminal.
  struct State {
    std::array<std::array<Look, kScreenCols>, kScreenRows> Cells{};
    bool PenKnown = false;
    Pen Ink;
    int Row = -1, Col = -1;  // the cursor, -1: not to be trusted
    bool RegionKnown = false;
    int Top = 0, Bottom = kScreenRows - 1;  // the scroll region, rows from 0
    int Visible = -1;                       // the cursor shown (1), hidden (0), unknown (-1)
  };

 private:
  struct Scroll {
    int Top = 0, Bottom = 0, By = 0;  // By > 0: up (ind), < 0: down (ri)
  };
  Pen PenFor(const DisplayCell& cell) const;
  Look LookOf(char32_t glyph, const Pen& ink) const;
  // One candidate drawing of the grid over what s says the terminal shows;
  // s is left as the terminal will show it. leadRow: a row drawn before the
  // others (and before a scroll it is not part of), -1 for none.
  std::string Render(State& s, const DisplayGrid& grid, int rows, const Scroll* scroll, int leadRow) const;
  // The operations a drawing is made of. Each appends its bytes to out and
  // keeps s up to date; where the entry lacks what one would use, it takes
  // its fallback (noted at each).
  void DrawRow(State& s, std::string& out, const DisplayGrid& grid, int rows, int r) const;
  void WriteCell(State& s, std::string& out, const DisplayGrid& grid, int rows, int r, int c,
                 const std::array<Look, kScreenCols>& want, int last) const;
  Pen InkToWrite(const State& s, const DisplayGrid& grid, int r, int c, const std::array<Look, kScreenCols>& want,
                 int last) const;
  int BlankEndFrom(const std::array<Look, kScreenCols>& want) const;
  bool ErasingIsShorter(int c, int last) const;
  void EraseToEnd(State& s, std::string& out, int r, int c, const std::array<Look, kScreenCols>& want) const;
  void ScrollRows(State& s, std::string& out, const DisplayGrid& grid, const Scroll& scroll) const;
  void SetOpenedBackground(State& s, std::string& out, const DisplayGrid& grid, int first, int count) const;
  std::string ScrollLines(const std::string& one, const std::string& many, int n) const;
  void PlaceCursor(State& s, std::string& out, const DisplayGrid& grid, int rows) const;
  void HideCursor(State& s, std::string& out) const;
  void ShowCursor(State& s, std::string& out) const;
  void SetAttributes(State& s, std::string& out, const Pen& want) const;
  std::string CombinedSgr(const Pen& from, const Pen& want, bool reset) const;
  std::string EntrySgr(const Pen& from, const Pen& want, bool reset) const;
  void MoveCursor(State& s, std::string& out, int row, int col, const std::array<Look, kScreenCols>* want) const;
  std::string AbsoluteMove(int row, int col) const;
  std::optional<std::string> FirstColumnMove(int row, int col) const;
  std::optional<std::string> RelativeMove(const State& s, int row, int col,
                                          const std::array<Look, kScreenCols>* want) const;
  std::optional<std::string> Horizontal(const State& s, int row, int from, int to,
                                        const std::array<Look, kScreenCols>* want) const;
  std::optional<std::string> RewriteCells(const State& s, int row, int a, int b,
                                          const std::array<Look, kScreenCols>* want) const;
  std::optional<std::string> Vertical(const State& s, int from, int to) const;
  void SetRegion(State& s, std::string& out, int top, int bottom) const;
  bool WrapsAtOnce() const;
  std::array<Look, kScreenCols> WantedRow(const DisplayGrid& grid, int r) const;
  std::string FullRegion(State& s) const;
  void Forget(State& s) const;

  TerminalStrings strings_;
  ColourMode mode_;
  int screenRows_;
  bool wider_;             // the terminal has columns past the screen's 80
  bool plainSgr_ = false;  // the attribute strings are all "ESC [ n m": one SGR may carry them all
  bool valid_ = false;     // state_.Cells are what the terminal shows
  State state_;
  // The candidates of a draw, kept here rather than on the stack (a screen
  // of them each): the stack a draw would grow stays resident for good.
  State chosen_, trial_;
  std::array<std::array<Look, kScreenCols>, kScreenRows> want_{};
};

}  // namespace vtx
