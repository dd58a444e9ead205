// Fuzz target: the graphics screen's view on the terminal. Any text and
// pixels on the graphics screen of any adapter mode turn into display cells whose glyphs are printable, one column wide, and never
// a control character (C0, DEL or C1); and the terminal writer's bytes for
// the screen carry only its escape sequences and those glyphs: nothing that
// reaches the terminal is a raw control byte. The first byte picks the mode
// (and colour); the rest are steps of 4 bytes: text, a pixel, a palette
// entry, a colour. Each run converts the whole framebuffer, so this target
// is slower than the others.

#include "fuzz/support/fuzz_world.h"
#include "fuzz/support/grid_check.h"
#include "platform/screen/graphics.h"

using namespace vtx;

namespace {

void GraphicsScreen(GraphicsMode mode, bool color, std::string_view steps) {
  Graphics graphics;
  graphics.SetModeFilter([](GraphicsMode) { return true; });
  FUZZ_CHECK(graphics.SetMode(mode), "mode %d cannot be set", static_cast<int>(mode));
  for (std::size_t i = 0; i + 3 < steps.size(); i += 4) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(steps[i + k]); };
    switch (b(0) & 3) {
      case 0: graphics.PrintText(b(1) % 30 + 1, b(2) % 90 + 1, steps.substr(i + 3, 1)); break;
      case 1: graphics.PSet(b(1) | ((b(2) & 3) << 8), b(3) | ((b(2) & 4) << 6), b(0) >> 2); break;
      case 2: graphics.SetPalette(b(1) & 15, b(2) & 63); break;
      default: graphics.SetColor(b(1)); break;
    }
  }
  fuzz::CheckGrid(graphics.ToGrid(color), true, 15);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::OpenCheckScreen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  constexpr GraphicsMode kModes[] = {GraphicsMode::Hercules, GraphicsMode::Cga, GraphicsMode::Ega, GraphicsMode::Vga};
  GraphicsScreen(kModes[data[0] % 4], (data[0] & 0x40) != 0, rest);
  return 0;
}
