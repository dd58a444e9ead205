// The Linux terminal: ncursesw shows the display grid (only the cells that
// changed are sent) and reads keys in the PC form.
#pragma once

#include <array>
#include <optional>

#include "platform/display_grid.h"
#include "platform/platform.h"

namespace vtx {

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

// Sleeps in poll() on the keyboard, the serial port and the signal pipe.
class LinuxWaiter : public Waiter {
 public:
  explicit LinuxWaiter(SerialPort& serial) : serial_(serial) {}
  void Wait(double maxSeconds, bool watchSerial) override;

 private:
  SerialPort& serial_;
};

// SIGINT, SIGTERM and SIGHUP end the program through the waiter, which
// throws this; main then gives the terminal back.
struct Terminated {
  int Signal;
};
void InstallTerminationSignals();
// The signal that arrived, 0 when none (checked between waits as well).
int PendingTerminationSignal();

}  // namespace vtx
