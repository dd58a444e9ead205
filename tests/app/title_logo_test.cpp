#include "app/title_logo.h"

#include <gtest/gtest.h>

#include "tests/support/graphics_card_names.h"

namespace vtx {
namespace {

Graphics AnyModeGraphics() {
  Graphics g;
  g.SetModeFilter([](GraphicsMode) { return true; });
  return g;
}

TEST(TitleLogo, OutlinesAreFilledInsideTheirSpans) {
  for (GraphicsCard adapter : {GraphicsCard::Hgc, GraphicsCard::Cga, GraphicsCard::Ega, GraphicsCard::Vga}) {
    SCOPED_TRACE(test::NameOf(adapter));
    Graphics g = AnyModeGraphics();
    DrawTitleLogo(g, adapter);
    const LogoPlacement p = TitleLogoPlacement(adapter);
    ASSERT_EQ(g.Mode(), p.Mode);
    const int x0 = p.X0, y0 = p.Y0;
    // The fill points of the three outlines are painted.
    EXPECT_EQ(g.Point(x0, y0 + 1), 1);
    EXPECT_EQ(g.Point(x0 + 41, y0 + 1), 1);
    EXPECT_EQ(g.Point(x0 + 171, y0 + 1), 1);
    EXPECT_EQ(g.Point(x0 - 30, y0 + 30), 1);
    EXPECT_EQ(g.Point(x0 + 100, y0 + 30), 1);
    EXPECT_EQ(g.Point(x0 + 200, y0 + 30), 1);
    // Background between the outlines stays clear: the paint did not leak.
    EXPECT_EQ(g.Point(x0 + 30, y0 + 10), 0);
    EXPECT_EQ(g.Point(x0 + 165, y0 + 30), 0);
    // Above the text rows, every lit pixel belongs to one outline's span.
    const int textTop = (kTitleLines[0].Row - 1) * g.CellHeight();
    int lit = 0;
    for (int y = 0; y < textTop; ++y)
      for (int x = 0; x < g.Width(); ++x) {
        if (g.Point(x, y) == 0) continue;
        ++lit;
        const bool inSpan = (x >= x0 - 60 && x <= x0 + 160) || (x >= x0 + 170 && x <= x0 + 230);
        ASSERT_TRUE(inSpan && y >= y0 && y <= y0 + 60) << x << "," << y;
      }
    EXPECT_GT(lit, 60 * 250);  // filled, not just outlined
    for (const TitleLine& line : kTitleLines)
      EXPECT_EQ(g.TextAt(line.Row, line.Col), static_cast<std::uint8_t>(line.Text[0]));
    EXPECT_EQ(g.TextAt(12, 22), 0);
  }
}

TEST(TitleLogo, EgaTitleIsBlueOnBrightWhite) {
  Graphics g = AnyModeGraphics();
  DrawTitleLogo(g, GraphicsCard::Vga);
  EXPECT_EQ(g.Mode(), GraphicsMode::Ega);  // VGA draws in the EGA mode
  EXPECT_EQ(g.PaletteEntry(0), 63);
  EXPECT_EQ(g.PaletteEntry(1), 9);
  EXPECT_EQ(g.Color(), 1);
  const DisplayGrid grid = g.ToGrid(true);
  EXPECT_EQ(grid.Cells[7][24].Glyph, U'\u28FF');  // inside the first outline
  EXPECT_EQ(grid.Cells[7][24].Fg, 1);
  EXPECT_EQ(grid.Cells[7][24].Bg, 15);
}

TEST(TitleLogo, NoAdapterLeavesTextMode) {
  Graphics g = AnyModeGraphics();
  DrawTitleLogo(g, GraphicsCard::None);
  EXPECT_EQ(g.Mode(), GraphicsMode::Text);
  Graphics refused;  // a mode that cannot be set draws nothing
  DrawTitleLogo(refused, GraphicsCard::Ega);
  EXPECT_EQ(refused.Mode(), GraphicsMode::Text);
  EXPECT_EQ(refused.TextAt(12, 23), 0);
}

}  // namespace
}  // namespace vtx
