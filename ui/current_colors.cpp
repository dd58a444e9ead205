/*
 * Sets the current colours except on a graphics screen, where the keeper's restoring call changes
 * nothing either.
 */
#include "ui/current_colors.h"

#include "core/context.h"

namespace vtx {

void SetColors(Context& ctx, int fg, int bg) {
  if (ctx.graphics.Active()) return;
  ctx.screen.CurrentColors = ColorPair{fg, bg};
}

ColorKeeper::ColorKeeper(Context& ctx) : ctx_(ctx), saved_(ctx.screen.CurrentColors) {}

ColorKeeper::~ColorKeeper() {
  if (!released_) SetColors(ctx_, saved_);
}

}  // namespace vtx
