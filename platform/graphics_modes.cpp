// Temporary stand-in until the graphics work lands.
#include "platform/graphics_modes.h"
namespace vtx {
std::function<bool(GraphicsMode)> GraphicsModeFilter(const char*, bool) {
  return [](GraphicsMode) { return false; };
}
}
