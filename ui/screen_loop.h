// The one key loop of the screens that wait on keys: the menus, the
// directory chooser, the table and the alarm log viewer. A screen gives
// two things: a key handler, which changes the screen's state and says what
// the key asks for, and a draw, which brings the screen up to date with that
// state. The loop takes the key that ends the wait and every key already
// typed ahead, hands each to the handler, and then draws once: a burst of
// keys (a held arrow, a paste) costs one draw, not one per key.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace vtx {

struct Context;

// What a key asks of the loop.
enum class KeyResult {
  Ignored,  // nothing changed: nothing to draw for this key
  Redraw,   // the state changed: draw once the waiting keys are applied
  Leave,    // the screen is done; the keys typed after this one stay for the next
};

// Draws the screen, then applies keys in batches as above until one leaves.
// The loop waits in the event pump like every other wait.
void RunScreenLoop(Context& ctx, const std::function<void()>& draw,
                   const std::function<KeyResult(const Key&)>& handleKey);

}  // namespace vtx
