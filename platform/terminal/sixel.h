// Sixel images of the graphics screen, for terminals that draw them: one
// image pixel per framebuffer pixel, each in its palette colour. Sixel
// colours are given in whole percents, so a channel comes back within half
// a percent (about 1.3 of 255) of the framebuffer's colour.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen/graphics.h"

namespace vtx {

// The whole screen as one sixel image (DCS ... ST), to be drawn at the
// cursor; empty when no graphics mode is set.
std::string EncodeSixel(const Graphics& g);

// Whether a primary device attributes reply ("ESC [ ? 62 ; 4 ; ... c")
// names sixel graphics (attribute 4).
bool DeviceAttributesHaveSixel(std::string_view reply);

}  // namespace vtx
