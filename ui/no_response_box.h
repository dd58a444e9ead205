// The box that tells the user the instrument's serial port does not answer:
// shown by the screens whose port probe failed, before they give up.
#pragma once

namespace vtx {

struct Context;

// Wipes the screen to the background, shows "No Response On ComPort #" with
// the configured port digit and "Serial Port Not Active" in a red box,
// beeps, waits for a key and erases the box again.
void ShowNoResponseBox(Context& ctx);

}  // namespace vtx
