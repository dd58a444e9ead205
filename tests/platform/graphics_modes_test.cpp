/*
 * Checks which graphics modes an adapter setting and a can-show flag let through, and which card
 * the start-up probe then settles on. Each table row builds one filter, which is asked about the
 * four modes directly and then handed to Probe, where it must be installed before the detection
 * runs in a fresh world.
 */
#include "platform/screen/graphics_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "tests/support/graphics_card_names.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

// The start-up probe itself, run over the modes the filter lets through.
GraphicsCard Probe(const std::function<bool(GraphicsMode)>& filter) {
  test::World w;
  w.ctx.graphics.SetModeFilter(filter);
  DetectGraphicsAdapter(w.ctx);
  return w.ctx.GraphicsAdapter;
}

TEST(GraphicsModes, AdapterSettingRestrictsTheModes) {
  struct Case {
    const char* Env;
    bool CanShow;
    bool Hgc, Cga, Ega, Vga;
    GraphicsCard Probed;
  };
  // Where several modes pass, the probe must report the most capable: EGA lets Cga and Ega through
  // and gives Ega. A false CanShow overrides the setting.
  const Case cases[] = {
      {nullptr, true, false, true, true, true, GraphicsCard::Vga},
      {"", true, false, true, true, true, GraphicsCard::Vga},
      {"HGC", true, true, false, false, false, GraphicsCard::Hgc},
      {"CGA", true, false, true, false, false, GraphicsCard::Cga},
      {"EGA", true, false, true, true, false, GraphicsCard::Ega},
      {"VGA", true, false, true, true, true, GraphicsCard::Vga},
      {"ega", true, false, true, true, false, GraphicsCard::Ega},
      {"none", true, false, false, false, false, GraphicsCard::None},
      {"XGA", true, false, true, true, true, GraphicsCard::Vga},  // unknown: as if unset
      {nullptr, false, false, false, false, false, GraphicsCard::None},
      {"HGC", false, false, false, false, false, GraphicsCard::None},
  };
  for (const Case& c : cases) {
    // Env may be null, and a std::string cannot be built from that, so "(unset)" stands in.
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
