// The box that tells the user the instrument's serial port does not answer:
// shown by the screens whose port probe failed, before they give up.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vtx {

struct Context;

// The cause of a failed open in one line of at most 80 characters (the
// device's path shortened to its name when the whole would not fit, and
// left out when even that would not); empty when there is nothing to tell.
std::string SerialOpenFailureText(const SerialOpenFailure& failure);

// Wipes the screen to the background, shows "No Response On ComPort #" with
// the configured port digit and "Serial Port Not Active" in a red box,
// beeps, waits for a key and erases the box again. While the box stands,
// the alert line says why the port would not open, when the system told.
void ShowNoResponseBox(Context& ctx);

}  // namespace vtx
