/*
 * Turns the speed setting into a factor and keeps a time that gains on the real clock only through
 * Slept, after each sleep.
 */
#include "platform/clock/demo_speed.h"

#include <algorithm>
#include <cstdlib>

namespace vtx {

double DemoSpeedFrom(const char* setting) {
  if (setting == nullptr || *setting == '\0') return 1;
  char* end = nullptr;
  const double factor = std::strtod(setting, &end);
  if (*end != '\0' || !(factor >= 1 && factor <= 3600)) return 1;
  return factor;
}

double DemoSpeed() {
  static const double factor = DemoSpeedFrom(std::getenv("VTX_DEMO_SPEED"));
  return factor;
}

void DemoTime::Slept(double began, double seconds) {
  const double slept = std::max(realSeconds_() - began, 0.0);
  // An early wake counts just the time slept: at factor 60 a 6 s wait sleeps 0.1 s, and 0.1 * 59
  // adds 5.9 s.
  const double fast = seconds < 0 ? slept : std::min(slept, RealSeconds(seconds));
  ahead_ += fast * (factor_ - 1);
}

void DemoWaiter::Wait(double maxSeconds, bool watchSerial) {
  const double began = time_.RealNow();
  real_.Wait(time_.RealSeconds(maxSeconds), watchSerial);
  time_.Slept(began, maxSeconds);
}

}  // namespace vtx
