/*
 * Splits the system clock's time, or the demonstration's when one is given, into local calendar
 * fields with fractional seconds and the UTC offset.
 */
#include "platform/clock/linux_clock.h"

#include <algorithm>
#include <ctime>

#include "platform/clock/demo_speed.h"

namespace vtx {

double SystemSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

LocalTime LinuxClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (demo_ != nullptr) {
    const double shown = demo_->Now();
    ts.tv_sec = static_cast<time_t>(shown);
    ts.tv_nsec = static_cast<long>((shown - static_cast<double>(ts.tv_sec)) * 1e9);
  }
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  LocalTime t;
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  // A leap second, which localtime_r may give as 60, is held at 59 so that Second stays below 60
  // with the fraction added.
  t.Second = std::min(local.tm_sec, 59) + ts.tv_nsec / 1e9;
  t.UtcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
  return t;
}

}  // namespace vtx
