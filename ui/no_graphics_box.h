// The box that tells the user a graph cannot be drawn: shown by the live
// graph's run and the stored graph when no graphics adapter was found.
#pragma once

#include <string>

#include "core/graphics_card.h"

namespace vtx {

struct Context;

// The cause in one line for the alert line; empty when there is nothing to
// tell.
std::string NoGraphicsCauseText(NoGraphicsCause cause);

// Beeps and shows "No Graphics Card Present" in a red box until a key comes,
// then erases it. While the box stands, the alert line says why there are no
// graphics, when the user can do something about it.
void ShowNoGraphicsCardBox(Context& ctx);

}  // namespace vtx
