#include "platform/screen/graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/screen/console_fonts.h"

namespace vtx {
namespace {

Graphics InMode(GraphicsMode mode) {
  Graphics g;
  g.SetModeFilter([](GraphicsMode) { return true; });
  EXPECT_TRUE(g.SetMode(mode));
  return g;
}

int LitCount(const Graphics& g) {
  int n = 0;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) n += g.Point(x, y) != 0;
  return n;
}

TEST(Graphics, ModesHaveTheirGeometryAndTheFilterDecides) {
  struct Case {
    GraphicsMode Mode;
    int W, H, CellW, CellH;
  };
  for (const Case& c : {Case{GraphicsMode::Hercules, 720, 348, 9, 14}, Case{GraphicsMode::Cga, 640, 200, 8, 8},
                        Case{GraphicsMode::Ega, 640, 350, 8, 14}, Case{GraphicsMode::Vga, 640, 480, 8, 16}}) {
    Graphics g = InMode(c.Mode);
    EXPECT_EQ(g.Width(), c.W);
    EXPECT_EQ(g.Height(), c.H);
    EXPECT_EQ(g.CellWidth(), c.CellW);
    EXPECT_EQ(g.CellHeight(), c.CellH);
    EXPECT_EQ(LitCount(g), 0);
  }
  Graphics g;
  EXPECT_FALSE(g.SetMode(GraphicsMode::Ega));  // no filter: nothing but text
  g.SetModeFilter([](GraphicsMode m) { return m == GraphicsMode::Cga; });
  EXPECT_TRUE(g.SetMode(GraphicsMode::Cga));
  EXPECT_FALSE(g.SetMode(GraphicsMode::Ega));
  EXPECT_EQ(g.Mode(), GraphicsMode::Cga);  // unchanged after a refusal
  EXPECT_TRUE(g.SetMode(GraphicsMode::Text));
  EXPECT_FALSE(g.Active());
}

TEST(Graphics, LinesDrawBothEndPointsAsAConnectedRun) {
  struct Case {
    int X1, Y1, X2, Y2;
  };
  for (const Case& c : {Case{10, 10, 50, 10}, Case{50, 10, 10, 10}, Case{20, 5, 20, 40}, Case{0, 0, 30, 30},
                        Case{30, 0, 0, 30}, Case{5, 5, 45, 17}, Case{7, 60, 12, 3}, Case{9, 9, 9, 9}}) {
    Graphics g = InMode(GraphicsMode::Ega);
    g.Line(c.X1, c.Y1, c.X2, c.Y2, 3);
    EXPECT_EQ(g.Point(c.X1, c.Y1), 3);
    EXPECT_EQ(g.Point(c.X2, c.Y2), 3);
    const int length = std::max(std::abs(c.X2 - c.X1), std::abs(c.Y2 - c.Y1));
    EXPECT_EQ(LitCount(g), length + 1) << c.X1 << "," << c.Y1 << " - " << c.X2 << "," << c.Y2;
    // One pixel per step along the major axis, none further than a unit off
    // the ideal line.
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 70; ++x)
        if (g.Point(x, y) != 0) {
          const double cross =
              static_cast<double>(c.X2 - c.X1) * (y - c.Y1) - static_cast<double>(c.Y2 - c.Y1) * (x - c.X1);
          EXPECT_LE(std::abs(cross), length + 0.0) << x << "," << y;
        }
  }
}

TEST(Graphics, DrawingIsClippedAtTheScreenEdges) {
  Graphics g = InMode(GraphicsMode::Cga);
  g.PSet(-1, 0, 1);
  g.PSet(640, 0, 1);
  g.PSet(0, 200, 1);
  EXPECT_EQ(LitCount(g), 0);
  EXPECT_EQ(g.Point(-1, 0), -1);
  EXPECT_EQ(g.Point(0, 200), -1);
  EXPECT_EQ(g.Point(640, 199), -1);

  g.Line(-20, 100, 9, 100, 1);  // enters the screen at x = 0
  EXPECT_EQ(LitCount(g), 10);
  EXPECT_EQ(g.Point(0, 100), 1);
  g.Clear();
  g.Line(630, 190, 660, 220, 1);  // leaves it at the corner
  EXPECT_EQ(LitCount(g), 10);
  EXPECT_EQ(g.Point(639, 199), 1);
  g.Clear();
  g.Line(-2000000000, -5, 2000000000, -5, 1);  // wholly outside: nothing, at once
  g.Line(-100000, 50, 100000, 50, 1);
  EXPECT_EQ(LitCount(g), 640);
}

TEST(Graphics, TwoColourModesKeepOneForeground) {
  Graphics g = InMode(GraphicsMode::Hercules);
  g.PSet(1, 1, 9);
  EXPECT_EQ(g.Point(1, 1), 1);
  g = InMode(GraphicsMode::Ega);
  g.PSet(1, 1, 9);
  EXPECT_EQ(g.Point(1, 1), 9);
}

TEST(Graphics, PaintFillsUpToTheBorderAndNotThroughDiagonalStrokes) {
  Graphics g = InMode(GraphicsMode::Ega);
  g.SetColor(2);
  // A diamond of 45-degree strokes only: the thinnest border there is.
  ASSERT_TRUE(g.Draw("BM100,50 F40 G40 H40 E40"));
  const int outline = LitCount(g);
  g.Paint(100, 60, 5, 2);
  EXPECT_EQ(g.Point(100, 60), 5);
  EXPECT_EQ(g.Point(100, 129), 5);  // just above the bottom corner
  EXPECT_EQ(g.Point(61, 90), 5);    // just inside the left corner
  EXPECT_EQ(g.Point(100, 49), 0);   // outside stays clear
  EXPECT_EQ(g.Point(90, 55), 0);
  EXPECT_EQ(g.Point(59, 90), 0);
  int inside = 0;
  for (int y = 50; y <= 130; ++y)
    for (int x = 60; x <= 140; ++x) {
      if (std::abs(x - 100) + std::abs(y - 90) < 40) {
        ++inside;
        EXPECT_EQ(g.Point(x, y), 5) << x << "," << y;
      }
    }
  EXPECT_EQ(LitCount(g), outline + inside);  // nothing leaked outside
}

TEST(Graphics, PaintEndsOnAnyScreenAndStartsNowhereOnTheBorder) {
  Graphics g = InMode(GraphicsMode::Ega);
  g.PSet(5, 5, 1);
  g.Paint(5, 5, 4, 1);  // on the border: nothing
  EXPECT_EQ(g.Point(5, 5), 1);
  EXPECT_EQ(LitCount(g), 1);
  g.Paint(300, 200, 4, 1);  // the whole open screen, without deep recursion
  EXPECT_EQ(LitCount(g), 640 * 350);
  EXPECT_EQ(g.Point(0, 0), 4);
  EXPECT_EQ(g.Point(5, 5), 1);
  g.Paint(300, 200, 4, 1);  // already that colour: ends all the same
  EXPECT_EQ(g.Point(639, 349), 4);
  g.Paint(-1, 10, 4, 1);  // off screen: nothing
}

TEST(Graphics, TurtleStrokesMoveFromThePen) {
  Graphics g = InMode(GraphicsMode::Ega);
  ASSERT_TRUE(g.Draw("C3 BM10,10 R5 D5 BL5 U2 C4 E3 M+2,-1"));
  EXPECT_EQ(g.Point(10, 10), 3);
  EXPECT_EQ(g.Point(15, 10), 3);
  EXPECT_EQ(g.Point(15, 15), 3);
  EXPECT_EQ(g.Point(12, 15), 0);  // the blind move drew nothing
  EXPECT_EQ(g.Point(10, 15), 3);  // where the U stroke started
  EXPECT_EQ(g.Point(10, 14), 3);
  EXPECT_EQ(g.Point(13, 10), 4);  // E3 from (10, 13), in colour 4
  EXPECT_EQ(g.Point(15, 9), 4);   // relative M
  EXPECT_EQ(g.Color(), 4);
  EXPECT_FALSE(g.Draw("R2 Q"));  // cannot read Q
  EXPECT_EQ(g.Point(17, 9), 4);  // the stroke before it stays
  EXPECT_FALSE(g.Draw("M10"));
}

// The cell at (row, col) holds exactly the glyph; the cells around it stay clear.
void ExpectGlyphAt(const Graphics& g, int row, int col, std::uint8_t ch, int attr) {
  const int cw = g.CellWidth(), chh = g.CellHeight();
  int lit = 0;
  for (int py = 0; py < chh; ++py)
    for (int px = 0; px < cw; ++px) {
      const int bits = chh == 8 ? kConsoleFont8[ch][py] : kConsoleFont14[ch][py];
      const bool want = px < 8 && ((bits >> (7 - px)) & 1);
      const int x = (col - 1) * cw + px, y = (row - 1) * chh + py;
      EXPECT_EQ(g.Point(x, y), want ? attr : 0) << "pixel " << px << "," << py;
      lit += want;
    }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(LitCount(g), lit);
  EXPECT_EQ(g.TextAt(row, col), ch);
}

TEST(Graphics, TextGoesIntoTheCellOfItsRowAndColumn) {
  struct Case {
    GraphicsMode Mode;
    int Row, Col;
  };
  for (const Case& c :
       {Case{GraphicsMode::Cga, 3, 7}, Case{GraphicsMode::Ega, 12, 23}, Case{GraphicsMode::Hercules, 14, 21}}) {
    Graphics g = InMode(c.Mode);
    g.SetColor(1);
    g.PrintText(c.Row, c.Col, "A");
    ExpectGlyphAt(g, c.Row, c.Col, 'A', 1);
    EXPECT_EQ(g.TextAt(c.Row, c.Col + 1), 0);
  }
  Graphics g = InMode(GraphicsMode::Ega);
  g.SetColor(3);
  g.PrintText(25, 79, "xyz");  // clipped at the last column
  EXPECT_EQ(g.TextAt(25, 80), 'y');
  g.PrintText(25, 79, " ");
  g.PrintText(25, 80, " ");
  EXPECT_EQ(LitCount(g), 0);  // a blank clears its cell
}

TEST(Graphics, HerculesNinthColumnRepeatsOnlyForLineCharacters) {
  Graphics g = InMode(GraphicsMode::Hercules);
  g.PrintText(2, 1, "\xC4H");  // 196 (horizontal line), then H
  const int y = 14 + 7;        // the middle pixel row of row 2
  ASSERT_EQ(g.Point(7, y), 1);
  EXPECT_EQ(g.Point(8, y), 1);  // the line runs on into the next cell
  int herculesNinth = 0;
  for (int py = 14; py < 28; ++py) herculesNinth += g.Point(9 + 8, py);
  EXPECT_EQ(herculesNinth, 0);  // H keeps its gap
  g.PrintText(25, 1, "\xDB");   // a full block on the clipped last row
  EXPECT_EQ(g.Point(0, 347), 1);
  EXPECT_EQ(g.Point(0, 348), -1);
}

TEST(Graphics, GridShowsPixelsAsBrailleDots) {
  struct Case {
    GraphicsMode Mode;
    int X, Y;
    char32_t Glyph;
  };
  // Cell (row 2, column 3) of each mode; dots 1-2-3-7 run down the left.
  for (const Case& c :
       {Case{GraphicsMode::Cga, 16, 8, U'\u2801'}, Case{GraphicsMode::Cga, 23, 15, U'\u2880'},
        Case{GraphicsMode::Cga, 20, 10, U'\u2810'}, Case{GraphicsMode::Cga, 19, 12, U'\u2804'},
        Case{GraphicsMode::Ega, 16, 27, U'\u2840'}, Case{GraphicsMode::Ega, 23, 17, U'\u2808'},
        Case{GraphicsMode::Hercules, 26, 14, U'\u2808'}, Case{GraphicsMode::Hercules, 22, 14, U'\u2801'}}) {
    Graphics g = InMode(c.Mode);
    g.PSet(c.X, c.Y, 1);
    const DisplayGrid grid = g.ToGrid(false);
    EXPECT_EQ(grid.Cells[1][2].Glyph, c.Glyph) << c.X << "," << c.Y;
    EXPECT_EQ(grid.Cells[1][3].Glyph, U' ');  // no dots: a plain blank
  }
  Graphics g = InMode(GraphicsMode::Cga);
  g.Line(0, 0, 7, 7, 1);  // a diagonal: dots 1 and 2 left, 6 and 8 right
  EXPECT_EQ(g.ToGrid(false).Cells[0][0].Glyph, U'\u2800' + (0x01 | 0x02 | 0x20 | 0x80));
  g.PrintText(1, 1, "\xB1");  // printed text wins over its pixels
  EXPECT_EQ(g.ToGrid(false).Cells[0][0].Glyph, U'\u2592');
}

TEST(Graphics, EgaColoursGoThroughThePalette) {
  EXPECT_EQ(EgaColorRgb(63), (Rgb{255, 255, 255}));
  EXPECT_EQ(EgaColorRgb(9), (Rgb{0, 0, 255}));
  EXPECT_EQ(EgaColorRgb(20), (Rgb{0xAA, 0x55, 0}));  // brown
  const int defaults[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(NearestPcColor(EgaColorRgb(defaults[i])), i);
  EXPECT_EQ(NearestPcColor(EgaColorRgb(44)), 12);  // 101100: light red

  Graphics g = InMode(GraphicsMode::Ega);
  EXPECT_EQ(g.PaletteEntry(6), 20);
  g.SetPalette(0, 63);
  g.SetPalette(1, 9);
  g.SetPalette(2, 44);
  g.SetPalette(3, 64);  // no such colour: ignored
  EXPECT_EQ(g.PaletteEntry(3), 3);
  g.Line(0, 0, 7, 0, 1);  // 8 pixels of 1 and 3 of 2 in the first cell
  g.Line(0, 5, 2, 5, 2);
  g.Line(8, 0, 15, 0, 2);
  const DisplayGrid grid = g.ToGrid(true);
  EXPECT_EQ(grid.Cells[0][0].Fg, 1);
  EXPECT_EQ(grid.Cells[0][0].Bg, 15);
  EXPECT_EQ(grid.Cells[0][1].Fg, 12);
  EXPECT_EQ(g.ToGrid(false).Cells[0][0].Fg, 15);
  EXPECT_EQ(g.ToGrid(false).Cells[0][0].Bg, 0);
  EXPECT_TRUE(g.SetMode(GraphicsMode::Ega));
  EXPECT_EQ(g.PaletteEntry(0), 0);  // a mode set restores the default palette

  Graphics cga = InMode(GraphicsMode::Cga);
  cga.PSet(0, 0, 1);
  EXPECT_EQ(cga.ToGrid(true).Cells[0][0].Fg, 15);
  EXPECT_EQ(cga.ToGrid(true).Cells[0][0].Bg, 0);
}

}  // namespace
}  // namespace vtx
