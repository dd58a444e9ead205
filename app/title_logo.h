// The graphics title screen: the maker's logo and the three title lines.
#pragma once

#include <string>

#include "platform/graphics.h"

namespace vtx {

// Sets the title's mode and palette for the adapter and draws the title.
void DrawTitleLogo(Graphics& g, const std::string& adapter);

}  // namespace vtx
