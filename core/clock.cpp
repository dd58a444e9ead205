/*
 * Reads the platform clock afresh on each call and turns it into date and time texts or whole
 * ticks since midnight. Waits compare tick counts and sleep in the event pump between readings, so
 * the pump is stepped while time passes.
 */
#include "core/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/context.h"
#include "util/date_codec.h"

namespace vtx {

namespace {

double ExactNow(Context& ctx) { return ctx.platform.clock.Now().SecondsSinceMidnight(); }
// The tiny addition keeps a time that falls on a tick from being rounded down to the tick before.
double TickOf(double exact) { return std::floor(exact * kTicksPerSecond + 1e-9); }
const double kTicksPerDay = std::floor(86400 * kTicksPerSecond);

}  // namespace

ClockReading ReadClock(Context& ctx) {
  LocalTime t = ctx.platform.clock.Now();
  return {{t.Month, t.Day, t.Year}, {t.Hour, t.Minute, static_cast<int>(t.Second)}};
}

std::string ClockDateText(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.Month, date.Day, date.Year);
  return text;
}

std::string ClockDateText(Context& ctx) { return ClockDateText(ReadClock(ctx).Date); }

std::string ClockTimeText(Context& ctx) { return FormatTime(ReadClock(ctx).Time); }

double TimerSeconds(Context& ctx) { return TickOf(ExactNow(ctx)) / kTicksPerSecond; }

// The two ends differ when the time is a whole number of ticks: 5 s is 91 ticks, so AtTheTime
// wants 91 and PastTheTime 92. For 0 s they want 0 and 1.
void WaitClockTicks(Context& ctx, double seconds, WaitEnd end, bool stopOnKey) {
  const double startTick = TickOf(ExactNow(ctx));
  // The tick count at which the wait is over.
  const double wanted = end == WaitEnd::PastTheTime ? std::floor(seconds * kTicksPerSecond + 1e-9) + 1
                                                    : std::ceil(seconds * kTicksPerSecond - 1e-9);
  for (;;) {
    if (stopOnKey && ctx.pump.KeyWaiting()) return;
    const double exact = ExactNow(ctx);
    const double tick = TickOf(exact);
    double elapsed = tick - startTick;
    // The count restarts at midnight: from tick 1572470 to tick 5, adding a day's 1572480 ticks
    // gives 15.
    if (elapsed < 0) elapsed += kTicksPerDay;
    if (elapsed >= wanted) return;
    // Sleep until the tick that ends the wait, a hair past its start.
    const double ticksLeft = std::max(wanted - elapsed, 1.0);
    // The loop measures again after each step, so a step that returns early does not shorten the
    // wait.
    ctx.pump.Step((tick + ticksLeft) / kTicksPerSecond - exact + 1e-6);
  }
}

void Delay(Context& ctx, double seconds) { WaitClockTicks(ctx, seconds, WaitEnd::PastTheTime, false); }

}  // namespace vtx
