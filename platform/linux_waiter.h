// The Linux waiter: the one place the program sleeps.
#pragma once

#include "platform/platform.h"

namespace vtx {

class LinuxSerialPort;

// Sleeps in poll() on the keyboard, the serial port and the signal pipes
// (termination, and the terminal's size change and stop). A
// serial port that reports a hang-up or an error is no longer watched. A
// termination signal, or a keyboard that went away, ends the wait with
// Terminated (platform/termination_signals.h).
class LinuxWaiter : public Waiter {
 public:
  // speed: the demonstration clock's factor; a wait of s seconds on it
  // lasts s / speed real seconds.
  explicit LinuxWaiter(LinuxSerialPort& serial, int keyboardFd = 0, double speed = 1)
      : serial_(serial), keyboardFd_(keyboardFd), speed_(speed) {}
  void Wait(double maxSeconds, bool watchSerial) override;

 private:
  LinuxSerialPort& serial_;
  int keyboardFd_;
  double speed_;
};

}  // namespace vtx
