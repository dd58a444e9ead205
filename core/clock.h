// The PC clock as the program reads it: the date and time texts, and the
// seconds since midnight in whole clock ticks (18.2 a second), over which
// every timed wait is measured.
#pragma once

#include <string>

#include "util/date_codec.h"

namespace vtx {

struct Context;

// The PC clock's date and time of day read at one moment, in whole seconds.
struct ClockReading {
  CalendarDate Date;
  ClockTime Time;
};
ClockReading ReadClock(Context& ctx);

// "MM-DD-YYYY".
std::string ClockDateText(Context& ctx);
std::string ClockDateText(const CalendarDate& date);
// "HH:MM:SS".
std::string ClockTimeText(Context& ctx);
// Seconds since midnight at clock-tick resolution.
double TimerSeconds(Context& ctx);

enum class WaitEnd { PastTheTime, AtTheTime };

// Waits in the pump until `seconds` have passed on the tick clock (more than
// them, or at least them), across midnight; a waiting key ends it early when
// stopOnKey. The key is left for the next read.
void WaitClockTicks(Context& ctx, double seconds, WaitEnd end, bool stopOnKey);
// Waits past `seconds`; a key typed meanwhile waits for the next read.
void Delay(Context& ctx, double seconds);

}  // namespace vtx
