// Reading the keyboard. Every wait is a loop over the event pump.
#pragma once

#include <optional>

#include "platform/platform.h"

namespace vtx {

struct Context;

// Waits for one key, without a time-out.
Key WaitKey(Context& ctx);
// The next key if one is waiting, without waiting.
std::optional<Key> ReadKeyNoWait(Context& ctx);
// Pauses for seconds, ended early by a key, which is left for the next read.
void SleepOrKey(Context& ctx, double seconds);

}  // namespace vtx
