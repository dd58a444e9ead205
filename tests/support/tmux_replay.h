// A real terminal emulator for the writer's bytes: a detached tmux pane on a
// private server, whose terminal takes bytes exactly as the program's does
// (raw, output processing off). What it shows is read back cell by cell.
#pragma once

#include <string>
#include <vector>

namespace vtx::test {

// One cell as the emulator holds it. Colours are terminal colour numbers,
// -1 for the terminal's default.
struct EmulatedCell {
  char32_t Glyph = U' ';
  int Fg = -1, Bg = -1;
  bool Bold = false, Blink = false, Rev = false;
  // Past the last cell the capture gives: erased (a blank whose background
  // tmux does not report), or never written.
  bool Cleared = false;
};

struct EmulatedScreen {
  std::vector<std::vector<EmulatedCell>> Rows;  // rows x 80
  int CursorRow = 0, CursorCol = 0;             // from 0
  bool CursorVisible = false;
};

class TmuxReplay {
 public:
  TmuxReplay(int columns, int rows);
  ~TmuxReplay();
  TmuxReplay(const TmuxReplay&) = delete;
  TmuxReplay& operator=(const TmuxReplay&) = delete;

  // False when the pane never became ready (tmux missing or broken).
  bool Ready() const { return ready_; }
  // Sends the bytes and waits (bounded, a guard against a hang only) until
  // the emulator has taken all of them.
  bool Feed(const std::string& bytes);
  EmulatedScreen Screen();

 private:
  std::string Tmux(const std::string& args);
  bool WaitForTitle(const std::string& title);
  std::string dir_, socket_, tty_;
  int columns_, rows_;
  int step_ = 0;
  bool ready_ = false;
};

// The cells of a capture-pane -p -e line, padded with cleared cells to the
// width. pen: the attributes in force, carried from line to line (the
// capture says only what changes).
std::vector<EmulatedCell> ParseCapturedLine(const std::string& line, int columns, EmulatedCell& pen);

}  // namespace vtx::test
