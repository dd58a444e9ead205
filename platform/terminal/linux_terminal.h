// The Linux terminal: the program's own renderer (platform/terminal/terminal_writer)
// shows the display grid, sending only what changed in the strings of the
// terminal's terminfo entry, and the program's own decoder
// (platform/terminal/key_decoder) reads keys in the PC form. A terminal that answers
// the device attributes query with sixel graphics (or VTX_GRAPHICS=sixel) is
// shown the graphics screens as sixel images of their pixels, others (and
// VTX_GRAPHICS=braille) as braille dots. While the program runs the
// terminal's flow control (Ctrl-S / Ctrl-Q) and its quit character (Ctrl-\)
// are off, so those are ordinary keys; every way out gives the terminal back
// as it was.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/display_grid.h"
#include "platform/platform.h"

namespace vtx {

class KeyDecoder;
class TerminalWriter;

// Why the terminal named by TERM cannot run the program (an unknown type, or
// one that cannot place the cursor, such as "dumb"); empty when it can.
// Nothing is sent to the terminal.
std::string TerminalTypeProblem();

class LinuxTerminal : public Display, public Keyboard, public ToneOutput {
 public:
  // Takes the terminal on inFd / outFd (the program's standard input and
  // output); TERM names its type, which TerminalTypeProblem has accepted.
  explicit LinuxTerminal(int inFd = 0, int outFd = 1);
  ~LinuxTerminal() override;
  LinuxTerminal(const LinuxTerminal&) = delete;
  LinuxTerminal& operator=(const LinuxTerminal&) = delete;

  // Gives the terminal back as it was; safe to call more than once.
  void Close();

  void Present(const DisplayGrid& grid) override;
  void Suspend() override;
  void Resume() override;
  bool CanShowGraphics() const override { return utf8_ || sixel_; }
  bool PresentPicture(const Graphics& screen) override;
  std::optional<Key> Read() override;
  void Start(int freq, double ticks) override;
  void Stop() override {}

  // The descriptor to watch for room while output waits for the terminal
  // to take it (a slow or stalled link); -1 when nothing waits. The next
  // key read sends what waits, and the newest screen held back meanwhile.
  int PendingOutputFd() const;

  bool Utf8() const { return utf8_; }
  bool Sixel() const { return sixel_; }

 private:
  void TakeTerminal();
  void GiveTerminalBack();
  void AskSize();
  bool LargeEnough() const;
  void ShowTooSmallNotice();
  bool PictureFits(const Graphics& screen) const;
  void RepaintPicture();
  void RepresentLast();
  void ReadWaitingBytes(int waitMs);
  void Send(const std::string& bytes);
  void Flush();
  void DrainFor(int maxMs);
  bool StillSending();
  void ShowHeld();
  void ShowPicture();

  int inFd_, outFd_;
  int writeFd_;          // outFd_'s terminal, opened again without blocking
  std::string pending_;  // sent, and not yet taken by the terminal
  // The newest screen, held back while the terminal was still taking an
  // earlier one.
  enum class Held { Nothing, Grid, Picture } held_ = Held::Nothing;
  bool open_ = false;
  bool taken_ = false;  // the terminal is in the program's modes
  bool utf8_ = false;
  bool sixel_ = false;
  bool pictureShown_ = false;  // the terminal shows lastPicture_, not the grid
  int rows_ = kScreenRows, cols_ = kScreenCols;
  termios saved_{};  // the settings found at the start, given back on every way out
  bool haveSaved_ = false;
  std::unique_ptr<TerminalWriter> writer_;
  std::unique_ptr<KeyDecoder> keys_;
  std::string lastPicture_;
  DisplayGrid last_;
};

}  // namespace vtx
