/*
 * Starts a tone or silent gap and returns while it still runs. The shared tone state holds its
 * start and length, and the next request reads them to wait it out or cut it off.
 */
#include "ui/sound.h"

#include "core/context.h"

namespace vtx {

namespace {

double Now(Context& ctx) { return ctx.platform.clock.Now().SecondsSinceMidnight(); }

double SecondsLeft(Context& ctx) {
  const ToneState& t = ctx.tones;
  if (!t.Sounding) return 0;
  double elapsed = Now(ctx) - t.StartTimer;
  // The clock restarts at midnight: a start at 86399 read at 1 gives -86398, which becomes 2
  // seconds.
  if (elapsed < 0) elapsed += 86400;
  return t.Seconds - elapsed;
}

// A new tone waits for a short sounding tone and cuts a long one off.
void MakeRoom(Context& ctx) {
  ToneState& t = ctx.tones;
  if (!t.Sounding) return;
  if (t.Seconds > kLongestAwaitedTone) {
    ctx.platform.tone.Stop();
    t.Sounding = false;
    return;
  }
  for (double left = SecondsLeft(ctx); left > 0; left = SecondsLeft(ctx)) ctx.pump.Step(left + 1e-6);
  t.Sounding = false;
}

void Begin(Context& ctx, int freq, double ticks, bool audible) {
  ToneState& t = ctx.tones;
  if (ticks <= 0) {
    ctx.platform.tone.Stop();
    t.Sounding = false;
    return;
  }
  MakeRoom(ctx);
  if (audible) ctx.platform.tone.Start(freq, ticks);
  // A gap counts as sounding too, so the tone after it waits.
  t.Sounding = true;
  t.StartTimer = Now(ctx);
  t.Seconds = ticks / kTicksPerSecond;
}

}  // namespace

void Sound(Context& ctx, int freq, double ticks) { Begin(ctx, freq, ticks, true); }

void SoundPause(Context& ctx, double ticks) { Begin(ctx, 0, ticks, false); }

void ErrorBeep(Context& ctx) {
  Sound(ctx, 500, 2);
  SoundPause(ctx, 1);
  Sound(ctx, 500, 2);
}

}  // namespace vtx
