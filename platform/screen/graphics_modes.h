// Which graphics modes can be set on this terminal. The terminal shows the
// graphics screen as braille dots, and VTX_ADAPTER lets a user pick the
// screen (and so the printout geometry) of an older adapter.
#pragma once

#include <functional>

#include "platform/screen/graphics.h"

namespace vtx {

// vtxAdapterEnv: the value of VTX_ADAPTER (nullptr when unset): "HGC", "CGA",
// "EGA", "VGA" or "none", in any case. Without it the screen behaves as a
// VGA card (CGA, EGA and VGA modes, no Hercules). An unknown value is
// treated as unset. A display that cannot show graphics allows no mode.
std::function<bool(GraphicsMode)> GraphicsModeFilter(const char* vtxAdapterEnv, bool displayCanShowGraphics);

// False when VTX_ADAPTER turns graphics off ("none"), whatever the display.
bool AdapterSettingAllowsGraphics(const char* vtxAdapterEnv);

}  // namespace vtx
