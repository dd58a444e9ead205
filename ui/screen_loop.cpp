/*
 * Draws once, then repeats: block for one key, drain those already waiting, and redraw if the
 * handler asked for it.
 */
#include "ui/screen_loop.h"

#include <optional>

#include "core/keys.h"

namespace vtx {

void RunScreenLoop(Context& ctx, const std::function<void()>& draw,
                   const std::function<KeyResult(const Key&)>& handleKey) {
  draw();
  for (;;) {
    bool redraw = false;
    for (std::optional<Key> key = WaitKey(ctx); key; key = ReadKeyNoWait(ctx)) {
      switch (handleKey(*key)) {
        case KeyResult::Ignored: break;
        case KeyResult::Redraw: redraw = true; break;
        // A redraw asked for earlier in this batch is dropped.
        case KeyResult::Leave: return;
      }
    }
    if (redraw) draw();
  }
}

}  // namespace vtx
