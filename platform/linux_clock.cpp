/*
 * Splits the system's real time into local calendar fields, keeping fractional seconds.
 */
#include "platform/linux_clock.h"

#include <algorithm>
#include <ctime>

namespace vtx {

LocalTime LinuxClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  LocalTime t;
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  // A leap second's 60 is held at 59: 60.25 becomes 59.25.
  t.Second = std::min(local.tm_sec, 59) + ts.tv_nsec / 1e9;
  return t;
}

}  // namespace vtx
