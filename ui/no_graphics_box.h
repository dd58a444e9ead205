// The box that tells the user the screen cannot show graphics: shown by the
// screens that need a graphics screen (the sampling run, the stored graph)
// instead of it.
#pragma once

namespace vtx {

struct Context;

// Beeps, shows "No Graphics Card Present" in a red box, waits for a key and
// erases the box again.
void ShowNoGraphicsCardBox(Context& ctx);

}  // namespace vtx
