// The text screen as the program sees it: 80 x 25 cells, each a code-page-437
// byte and a PC attribute byte. This buffer is the truth; the renderer shows
// it, tests read it back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display_grid.h"

namespace vtx {

// PC text attribute: bits 0-3 foreground, 4-6 background, 7 blink.
std::uint8_t MakeAttribute(int fg, int bg);

struct Cell {
  std::uint8_t Char = ' ';
  std::uint8_t Attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class CellScreen {
 public:
  CellScreen();

  const Cell& At(int row, int col) const { return cells_[row - 1][col - 1]; }
  void Put(int row, int col, std::uint8_t ch, std::uint8_t attr);
  void Clear(std::uint8_t attr);
  // Moves the cells of the window rows top..bottom, columns left..right by
  // one line up (lines > 0) or down (lines < 0); the freed line is blanked.
  void Scroll(int top, int left, int bottom, int right, int lines, std::uint8_t attr);

  // The text of one row, columns from..to inclusive, as code-page-437 bytes.
  std::string RowText(int row, int from = 1, int to = kScreenCols) const;

  int CursorRow = 1, CursorCol = 1;
  bool CursorVisible = false;

  DisplayGrid ToGrid(bool utf8) const;
  // Grows with every change of the cells (not of the cursor).
  std::uint64_t Version() const { return version_; }

 private:
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_;
  std::uint64_t version_ = 0;
};

// The Unicode glyph of a code-page-437 byte, or an ASCII stand-in when the
// terminal cannot show Unicode.
char32_t Cp437ToUnicode(std::uint8_t ch);
char32_t Cp437ToAscii(std::uint8_t ch);
// The byte of the code page's upper half (128-254) whose glyph is c, for a
// character typed; none where the upper half has no such glyph. The lower
// half's glyphs are not looked up: typed, those bytes are control keys.
std::optional<std::uint8_t> Cp437UpperByte(char32_t c);

}  // namespace vtx
