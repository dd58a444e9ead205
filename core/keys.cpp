/*
 * WaitKey and ReadKeyNoWait take keys from the event pump's queue and step the pump only when no
 * key is already waiting.
 */
#include "core/keys.h"

#include "core/context.h"
#include "core/clock.h"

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

void SleepOrKey(Context& ctx, double seconds) { WaitClockTicks(ctx, seconds, WaitEnd::AtTheTime, true); }

}  // namespace vtx
