/*
 * Turns the adapter setting and the display's ability into a bit set of modes, wrapped in a
 * predicate that Graphics::SetModeFilter can take; whether the setting permits graphics is found
 * by probing that same predicate.
 */
#include "platform/screen/graphics_modes.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vtx {

std::function<bool(GraphicsMode)> GraphicsModeFilter(const char* vtxAdapterEnv, bool displayCanShowGraphics) {
  // Modes allowed, as bits indexed by GraphicsMode.
  auto bit = [](GraphicsMode m) { return 1u << static_cast<unsigned>(m); };
  const unsigned cga = bit(GraphicsMode::Cga), ega = bit(GraphicsMode::Ega), vga = bit(GraphicsMode::Vga),
                 hgc = bit(GraphicsMode::Hercules);
  // Stays in force when no name below matches, as with an unset or empty setting.
  unsigned allowed = cga | ega | vga;
  std::string name = vtxAdapterEnv ? vtxAdapterEnv : "";
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name == "HGC") allowed = hgc;
  else if (name == "CGA") allowed = cga;
  else if (name == "EGA") allowed = cga | ega;
  else if (name == "VGA") allowed = cga | ega | vga;
  else if (name == "NONE") allowed = 0;
  if (!displayCanShowGraphics) allowed = 0;
  // Captures by value, so the predicate outlives this call. Text's bit is never set: CanSetMode
  // accepts Text before asking.
  return [allowed, bit](GraphicsMode m) { return (allowed & bit(m)) != 0; };
}

bool AdapterSettingAllowsGraphics(const char* vtxAdapterEnv) {
  // Passing true leaves only the setting to decide.
  const auto allowed = GraphicsModeFilter(vtxAdapterEnv, true);
  for (GraphicsMode m : {GraphicsMode::Hercules, GraphicsMode::Cga, GraphicsMode::Ega, GraphicsMode::Vga})
    if (allowed(m)) return true;
  return false;
}

}  // namespace vtx
