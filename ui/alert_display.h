// The error handler's alerts on the screen: the toolkit's beep, alert line,
// wait and title line, attached to the context at start-up.
#pragma once

namespace vtx {

struct Context;

// Attaches the renderer to the pump and the toolkit's alert display to the
// error handler: what every context that shows a screen needs first.
void AttachToolkit(Context& ctx);

}  // namespace vtx
