// The demonstration's sped-up clock (make demo): VTX_DEMO_SPEED=N makes the
// program's clock and its waits, and vtx-sim's pacing, run N times as fast,
// so that an hour's sampling run passes in a minute. Read here, in the
// platform, only; without it the clock is the real one.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace vtx {

// The factor a setting gives: a number from 1 to 3600, else 1.
double DemoSpeedFrom(const char* setting);

// The factor of this process's VTX_DEMO_SPEED, read once.
double DemoSpeed();

// The demonstration's time. It starts at the real time and runs `factor`
// times as fast while the program sleeps in a wait, for as long as the wait
// asked; the program's own work (drawing, saving, a late wake-up) passes at
// the real pace. Multiplied too, a few milliseconds of work would cost a
// run many seconds between its readings at the top factors.
class DemoTime {
 public:
  // realSeconds: the real clock, in seconds (since the epoch for the
  // program's clock).
  DemoTime(double factor, std::function<double()> realSeconds)
      : factor_(factor), realSeconds_(std::move(realSeconds)) {}
  double Factor() const { return factor_; }
  // Now on the demonstration's time, on the real clock's scale.
  double Now() const { return realSeconds_() + ahead_; }
  double RealNow() const { return realSeconds_(); }
  // How long, in real seconds, a wait of `seconds` on the demonstration's
  // time sleeps; a negative one (no deadline) stays negative.
  double RealSeconds(double seconds) const { return seconds < 0 ? seconds : seconds / factor_; }
  // After a sleep that began at real time `began` for a wait of `seconds`
  // (negative: no deadline): the part of it the wait asked for is counted
  // `factor` times.
  void Slept(double began, double seconds);

 private:
  double factor_;
  std::function<double()> realSeconds_;
  double ahead_ = 0;  // how far the demonstration's time is ahead of the real one
};

// The waits of the demonstration: each one sleeps in the real waiter for
// its time divided by the factor.
class DemoWaiter : public Waiter {
 public:
  DemoWaiter(Waiter& real, DemoTime& time) : real_(real), time_(time) {}
  void Wait(double maxSeconds, bool watchSerial) override;

 private:
  Waiter& real_;
  DemoTime& time_;
};

}  // namespace vtx
