/*
 * Waits for keys and for time by stepping the pump between checks. Time is counted in whole clock
 * ticks, and a sleep ends early once a key is waiting, which it leaves for the next read.
 */
#include "ui/keys.h"

#include <cmath>

#include "app/context.h"

namespace vtx {

Key WaitKey(Context& ctx) {
  for (;;) {
    if (auto key = ctx.pump.TakeKey()) return *key;
    ctx.pump.Step(-1);
  }
}

std::optional<Key> ReadKeyNoWait(Context& ctx) {
  if (!ctx.pump.KeyWaiting()) ctx.pump.Step(0);
  return ctx.pump.TakeKey();
}

double TimerSeconds(Context& ctx) {
  double exact = ctx.platform.clock.Now().SecondsSinceMidnight();
  // The small addition keeps a time that falls exactly on a tick from being rounded down to the
  // tick before.
  return std::floor(exact * kTicksPerSecond + 1e-9) / kTicksPerSecond;
}

namespace {
// Time from now until the clock's tick count has advanced by `ticks`.
double UntilTicksPassed(double exactNow, double ticks) {
  double tickNow = std::floor(exactNow * kTicksPerSecond + 1e-9);
  return (tickNow + ticks) / kTicksPerSecond - exactNow + 1e-6;
}
}  // namespace

void SleepOrKey(Context& ctx, double seconds) {
  double start = TimerSeconds(ctx);
  for (;;) {
    if (ctx.pump.KeyWaiting()) return;
    double exact = ctx.platform.clock.Now().SecondsSinceMidnight();
    double now = std::floor(exact * kTicksPerSecond + 1e-9) / kTicksPerSecond;
    double elapsed = now - start;
    // The clock restarts at midnight: start 86399 and now 1 give -86398, corrected to 2.
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= seconds) return;
    double ticksLeft = std::ceil((seconds - elapsed) * kTicksPerSecond - 1e-9);
    ctx.pump.Step(UntilTicksPassed(exact, std::max(ticksLeft, 1.0)));
  }
}

}  // namespace vtx
