// A picture of the graphics screen as a PNG file, the pixels in the colours
// the screen shows them (palette applied).
#pragma once

#include <string>

#include "platform/graphics.h"

namespace vtx {

// False when no graphics mode is set or the file cannot be written; a file
// that failed half-way is removed.
bool WritePng(const Graphics& g, const std::string& path);

}  // namespace vtx
