// The background every menu is drawn on: the title line, the shaded work
// area and the message line.
#pragma once

namespace vtx {

struct Context;

void DrawBackgroundScreen(Context& ctx);

}  // namespace vtx
