// The Linux waiter: the one place the program sleeps.
#pragma once

#include <ctime>

#include "platform/platform.h"

namespace vtx {

class LinuxSerialPort;
class LinuxTerminal;

// Sleeps in poll() on the keyboard, the serial port and the signal pipes
// (termination, and the terminal's size change and stop). A
// serial port that reports a hang-up or an error is no longer watched. A
// termination signal, or a keyboard that went away, ends the wait with
// Terminated (platform/process/termination_signals.h).
// The deadline is kept to the microsecond (the demonstration's waits,
// platform/clock/demo_speed, are that short).
class LinuxWaiter : public Waiter {
 public:
  explicit LinuxWaiter(LinuxSerialPort& serial, int keyboardFd = 0) : serial_(serial), keyboardFd_(keyboardFd) {}
  void Wait(double maxSeconds, bool watchSerial) override;
  // The terminal whose waiting output ends a wait once it can take more,
  // so a screen held back on a slow link is shown as soon as it can be.
  void WatchOutputOf(const LinuxTerminal* terminal) { terminal_ = terminal; }

 private:
  LinuxSerialPort& serial_;
  int keyboardFd_;
  const LinuxTerminal* terminal_ = nullptr;
};

// A wait's time as ppoll() takes it, rounded up to the microsecond.
timespec PollTimeout(double seconds);

}  // namespace vtx
