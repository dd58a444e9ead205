// The Linux terminal: ncursesw shows the display grid (only the cells that
// changed are sent) and reads keys in the PC form. While the program runs the
// terminal's flow control (Ctrl-S / Ctrl-Q) and its quit character (Ctrl-\)
// are off, so those are ordinary keys; every way out gives the terminal back
// as it was.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/display_grid.h"
#include "platform/platform.h"

namespace vtx {

// Why the terminal named by TERM cannot run the program (an unknown type, or
// one that cannot place the cursor, such as "dumb"); empty when it can.
// Nothing is sent to the terminal.
std::string TerminalTypeProblem();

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
  bool CanShowGraphics() const override { return utf8_; }
  std::optional<Key> Read() override;
  void Start(int freq, double ticks) override;
  void Stop() override {}

  bool Utf8() const { return utf8_; }

 private:
  bool LargeEnough() const;
  void TakeOverTerminalControls();
  void ShowTooSmallNotice();
  int PairFor(int fg, int bg) const;
  void Invalidate();

  bool open_ = false;
  bool utf8_ = false;
  bool fullColor_ = false;
  bool hasColor_ = false;
  bool shadowValid_ = false;
  DisplayGrid shadow_;
  DisplayGrid last_;
};

// Local time from the system clock.
class LinuxClock : public Clock {
 public:
  LocalTime Now() override;
};

class LinuxSerialPort;

// Sleeps in poll() on the keyboard, the serial port and the signal pipe. A
// serial port that reports a hang-up or an error is no longer watched.
class LinuxWaiter : public Waiter {
 public:
  explicit LinuxWaiter(LinuxSerialPort& serial, int keyboardFd = 0) : serial_(serial), keyboardFd_(keyboardFd) {}
  void Wait(double maxSeconds, bool watchSerial) override;

 private:
  LinuxSerialPort& serial_;
  int keyboardFd_;
};

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program through the waiter,
// which throws this; main then gives the terminal back.
struct Terminated {
  int Signal;
};
void InstallTerminationSignals();
// The signal that arrived, 0 when none (checked between waits as well).
int PendingTerminationSignal();

}  // namespace vtx
