#include "platform/graphics_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace vtx {
namespace {

// The start-up probe: every mode in order, the last one that can be set wins.
std::string Probe(const std::function<bool(GraphicsMode)>& filter) {
  Graphics g;
  g.SetModeFilter(filter);
  std::string adapter;
  const std::pair<GraphicsMode, const char*> order[] = {
      {GraphicsMode::Hercules, "HGC"}, {GraphicsMode::Cga, "CGA"}, {GraphicsMode::Ega, "EGA"},
      {GraphicsMode::Vga, "VGA"}};
  for (auto [mode, name] : order)
    if (g.SetMode(mode)) adapter = name;
  return adapter;
}

TEST(GraphicsModes, AdapterSettingRestrictsTheModes) {
  struct Case {
    const char* Env;
    bool CanShow;
    bool Hgc, Cga, Ega, Vga;
    const char* Probed;
  };
  const Case cases[] = {
      {nullptr, true, false, true, true, true, "VGA"},
      {"", true, false, true, true, true, "VGA"},
      {"HGC", true, true, false, false, false, "HGC"},
      {"CGA", true, false, true, false, false, "CGA"},
      {"EGA", true, false, true, true, false, "EGA"},
      {"VGA", true, false, true, true, true, "VGA"},
      {"ega", true, false, true, true, false, "EGA"},
      {"none", true, false, false, false, false, ""},
      {"XGA", true, false, true, true, true, "VGA"},  // unknown: as if unset
      {nullptr, false, false, false, false, false, ""},
      {"HGC", false, false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Env ? c.Env : "(unset)") + (c.CanShow ? "" : " no graphics"));
    const auto filter = GraphicsModeFilter(c.Env, c.CanShow);
    EXPECT_EQ(filter(GraphicsMode::Hercules), c.Hgc);
    EXPECT_EQ(filter(GraphicsMode::Cga), c.Cga);
    EXPECT_EQ(filter(GraphicsMode::Ega), c.Ega);
    EXPECT_EQ(filter(GraphicsMode::Vga), c.Vga);
    EXPECT_EQ(Probe(filter), c.Probed);
  }
}

}  // namespace
}  // namespace vtx
