// The tone queue of the PC speaker. A new tone waits for a sounding tone of
// up to about a second (the beeps) and cuts a longer one off at once (the
// alarm tone lasts a whole sample interval; waiting behind it would freeze
// the program). A tone of length 0 silences at once.
#pragma once

#include "core/tone_state.h"

namespace vtx {

struct Context;

// Longest sounding tone that a new tone waits for.
inline constexpr double kLongestAwaitedTone = 1.0;

// freq hertz for ticks clock ticks (18.2 a second); returns once it started.
void Sound(Context& ctx, int freq, double ticks);
// A silent gap of ticks clock ticks in the queue (the pause between beeps).
void SoundPause(Context& ctx, double ticks);
// The warning beep: two short tones with a gap; returns when the second
// starts.
void ErrorBeep(Context& ctx);

}  // namespace vtx
