// The Linux terminal: ncursesw shows the display grid (only the cells that
// changed are sent) and reads keys in the PC form. A terminal that answers
// the device attributes query with sixel graphics (or VTX_GRAPHICS=sixel)
// is shown the graphics screens as sixel images of their pixels, others
// (and VTX_GRAPHICS=braille) as braille dots. While the program runs the
// terminal's flow control (Ctrl-S / Ctrl-Q) and its quit character (Ctrl-\)
// are off, so those are ordinary keys; every way out gives the terminal back
// as it was.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/display_grid.h"
#include "platform/platform.h"
#include "platform/terminal_query.h"

namespace vtx {

// Why the terminal named by TERM cannot run the program (an unknown type, or
// one that cannot place the cursor, such as "dumb"); empty when it can.
// Nothing is sent to the terminal.
std::string TerminalTypeProblem();

// How the graphics screens are shown, by VTX_GRAPHICS ("sixel" or
// "braille", any case; another value: braille; nullptr or empty: ask the
// terminal).
GraphicsOutput GraphicsOutputSetting(const char* vtxGraphicsEnv);

class LinuxTerminal : public Display, public Keyboard, public ToneOutput {
 public:
  LinuxTerminal();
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

  bool Utf8() const { return utf8_; }
  bool Sixel() const { return sixel_; }

 private:
  bool LargeEnough() const;
  void TakeOverTerminalControls();
  void ShowTooSmallNotice();
  int PairFor(int fg, int bg) const;
  void Invalidate();
  bool PictureFits(const Graphics& screen) const;
  void RepaintPicture();
  void RepresentLast();

  bool open_ = false;
  bool utf8_ = false;
  bool fullColor_ = false;
  bool hasColor_ = false;
  bool shadowValid_ = false;
  bool sixel_ = false;
  bool pictureShown_ = false;  // the terminal shows lastPicture_, not the grid
  std::string lastPicture_;
  DisplayGrid shadow_;
  DisplayGrid last_;
};

}  // namespace vtx
