// A picture of the graphics screen as a PNG file, the pixels in the colours
// the screen shows them (palette applied).
#pragma once

#include <string>

#include "platform/graphics.h"

namespace vtx {

// False when no graphics mode is set or the file cannot be written; a file
// that failed half-way is removed.
bool WritePng(const Graphics& g, const std::string& path);

// The same picture as the bytes of a PNG file, for a caller that puts them
// in place through the file service; false when no graphics mode is set.
bool EncodePng(const Graphics& g, std::string& png);

}  // namespace vtx
