#include "platform/screen/cell_screen.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

TEST(CellScreen, ScrollMovesOneLineInsideTheWindowOnly) {
  CellScreen s;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) s.Put(r, c, static_cast<std::uint8_t>('A' + r), 0x17);
  s.Scroll(5, 10, 8, 20, 1, 0x07);
  EXPECT_EQ(s.At(5, 10).Char, 'A' + 6);
  EXPECT_EQ(s.At(7, 20).Char, 'A' + 8);
  EXPECT_EQ(s.At(8, 15).Char, ' ');
  EXPECT_EQ(s.At(8, 15).Attr, 0x07);
  EXPECT_EQ(s.At(5, 9).Char, 'A' + 5);  // outside the window
  EXPECT_EQ(s.At(9, 15).Char, 'A' + 9);
  s.Scroll(5, 10, 8, 20, -1, 0x07);
  EXPECT_EQ(s.At(5, 10).Char, ' ');
  EXPECT_EQ(s.At(6, 10).Char, 'A' + 6);
}

TEST(CellScreen, AttributeCarriesBlinkForForegroundsFrom16) {
  EXPECT_EQ(MakeAttribute(15, 1), 0x1F);
  EXPECT_EQ(MakeAttribute(7, 0), 0x07);
  // 31 on 4 gives 0x80 for blink, 0x40 for the background and 0x0F for the foreground.
  EXPECT_EQ(MakeAttribute(15 + 16, 4), 0xCF);
}

TEST(CellScreen, GridShowsCp437Glyphs) {
  CellScreen s;
  s.Put(2, 1, 177, 0x07);
  s.Put(2, 2, 201, 0x1F);
  DisplayGrid g = s.ToGrid(true);
  // Put counts rows and columns from 1, Cells from 0.
  EXPECT_EQ(g.Cells[1][0].Glyph, U'\u2592');
  EXPECT_EQ(g.Cells[1][1].Glyph, U'\u2554');
  EXPECT_EQ(g.Cells[1][1].Fg, 15);
  EXPECT_EQ(g.Cells[1][1].Bg, 1);
  EXPECT_EQ(s.ToGrid(false).Cells[1][0].Glyph, U'#');
}

// A character typed is looked up in the code page's upper half: each of
// its bytes but the last blank comes back from its glyph, and nothing else
// does (ASCII, the lower half's glyphs, characters the page lacks).
TEST(CellScreen, TheUpperHalfsGlyphsLeadBackToTheirBytes) {
  for (int b = 128; b < 255; ++b)
    EXPECT_EQ(Cp437UpperByte(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << "byte " << b;
  for (const char32_t c : {U'a', U' ', U'\u263A', U'\u2190', U'\u2302', U'\u20AC', U'\u00A0', U'\U0001F600'})
    EXPECT_EQ(Cp437UpperByte(c), std::nullopt) << "U+" << std::hex << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace vtx
