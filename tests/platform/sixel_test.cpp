// The sixel encoder, read back by a small decoder: every pixel of the
// framebuffer in its colour register, the register within the percent
// steps of the palette colour; and the device attributes replies that do and
// do not offer sixel.
#include "platform/terminal/sixel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <vector>

namespace vtx {
namespace {

struct DecodedSixel {
  int Width = 0, Height = 0;
  std::map<int, Rgb> Registers;
  std::vector<int> Pixels;  // register numbers, -1 where none was set
};

// Leaves i on the first character that is no digit; with no digit at i it returns 0 and doesn't
// move.
int NumberAt(const std::string& s, std::size_t& i) {
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  return n;
}

// Walks the string once with i as the cursor: introducer and image size first, then colour
// selections, repeats, line moves and data up to the two closing bytes. The checks are EXPECT
// because ASSERT needs a function returning void, so decoding goes on after a mismatch. The input
// has to be an image, not text mode's empty string.
DecodedSixel Decode(const std::string& s) {
  DecodedSixel d;
  std::size_t i = s.find('q');
  EXPECT_EQ(s.substr(0, 2), "\033P");
  EXPECT_EQ(s.substr(s.size() - 2), "\033\\");
  ++i;
  EXPECT_EQ(s[i], '"');
  ++i;
  // The pre-increment passes the one-digit aspect number itself, so NumberAt stops at once on the
  // ';'.
  NumberAt(s, ++i);  // aspect 1:1
  ++i;
  NumberAt(s, i);
  ++i;
  d.Width = NumberAt(s, i);
  ++i;
  d.Height = NumberAt(s, i);
  d.Pixels.assign(static_cast<std::size_t>(d.Width) * d.Height, -1);
  // band is the top pixel row of the current strip of six.
  int x = 0, band = 0, color = 0;
  while (i < s.size() - 2) {
    const char c = s[i];
    if (c == '#') {
      ++i;
      // A bare #1 selects register 1; #1;2;0;0;100 also sets it, in percent, to full blue. Either
      // way it stays selected for the data that follows.
      color = NumberAt(s, i);
      if (s[i] == ';') {
        ++i;
        EXPECT_EQ(NumberAt(s, i), 2);  // RGB
        int rgb[3];
        for (int& v : rgb) {
          ++i;
          v = NumberAt(s, i) * 255 / 100;
        }
        d.Registers[color] = Rgb{static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                                 static_cast<std::uint8_t>(rgb[2])};
      }
      continue;
    }
    int repeat = 1;
    char sixel = c;
    if (c == '!') {
      ++i;
      repeat = NumberAt(s, i);
      sixel = s[i];
    }
    ++i;
    // Back to the left edge of the same band, so that another colour can be laid into it.
    if (sixel == '$') {
      x = 0;
      continue;
    }
    if (sixel == '-') {
      x = 0;
      band += 6;
      continue;
    }
    // Six pixels, lowest bit on top: '?' sets none, '@' (1) the top one, '~' (63) all six.
    const int bits = sixel - '?';
    for (int k = 0; k < repeat; ++k, ++x)
      for (int r = 0; r < 6; ++r)
        if (bits & (1 << r)) {
          // A height need not be a multiple of six: 350 rows are 58 bands and two rows, where only
          // the two lowest bits may be set. The condition after these checks keeps a bad position
          // from being written to Pixels.
          EXPECT_LT(x, d.Width);
          EXPECT_LT(band + r, d.Height);
          if (x < d.Width && band + r < d.Height) d.Pixels[static_cast<std::size_t>(band + r) * d.Width + x] = color;
        }
  }
  return d;
}

// Percent steps are coarser than byte values: 85 is nearest to 33 percent, which Decode turns into
// 33 * 255 / 100 = 84.
bool Near(Rgb a, Rgb b) { return std::abs(a.R - b.R) <= 2 && std::abs(a.G - b.G) <= 2 && std::abs(a.B - b.B) <= 2; }

struct ModeCase {
  const char* Name;
  GraphicsMode Mode;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.Name; }

class SixelImage : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SixelImage, EveryPixelInItsPaletteColour) {
  Graphics g;
  g.SetModeFilter([](GraphicsMode) { return true; });
  ASSERT_TRUE(g.SetMode(GetParam().Mode));
  const bool colours = GetParam().Mode == GraphicsMode::Ega || GetParam().Mode == GraphicsMode::Vga;
  if (colours) {
    // Makes the background other than black, so that pixels no drawing call touched need the right
    // register too.
    g.SetPalette(0, 63);
    g.SetPalette(1, 9);
    g.SetPalette(2, 44);
  }
  // Lines of every colour the mode has, a lone pixel in the last band, text.
  g.Line(0, 0, g.Width() - 1, g.Height() - 1, 1);
  g.Line(0, g.Height() - 1, g.Width() - 1, 0, colours ? 2 : 1);
  g.Line(5, 7, 5, 100, colours ? 14 : 1);
  g.PSet(g.Width() - 1, g.Height() - 1, 1);
  g.PrintText(1, 4, "mg/m3");
  const DecodedSixel d = Decode(EncodeSixel(g));
  ASSERT_EQ(d.Width, g.Width());
  ASSERT_EQ(d.Height, g.Height());
  int wrong = 0;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      const int reg = d.Pixels[static_cast<std::size_t>(y) * d.Width + x];
      const Rgb want = g.AttributeRgb(g.Point(x, y));
      // A pixel left at -1 fails, so the background has to be painted as well. The first three
      // failures are reported one by one, the rest only counted.
      if (reg < 0 || !d.Registers.count(reg) || !Near(d.Registers.at(reg), want)) {
        if (++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << " register " << reg;
      }
    }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SixelImage,
                         ::testing::Values(ModeCase{"Hercules", GraphicsMode::Hercules},
                                           ModeCase{"Cga", GraphicsMode::Cga}, ModeCase{"Ega", GraphicsMode::Ega},
                                           ModeCase{"Vga", GraphicsMode::Vga}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SixelImage, NoneInTextMode) { EXPECT_EQ(EncodeSixel(Graphics()), ""); }

struct ReplyCase {
  const char* Name;
  const char* Reply;
  bool Sixel;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.Name; }

class DeviceAttributes : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DeviceAttributes, SixelIsAttributeFour) {
  EXPECT_EQ(DeviceAttributesHaveSixel(GetParam().Reply), GetParam().Sixel);
}

// The first number is the terminal's class, so 4 counts only after it, as a whole number (42
// doesn't) and in a reply closed by its c.
INSTANTIATE_TEST_SUITE_P(
    Replies, DeviceAttributes,
    ::testing::Values(ReplyCase{"Vt340", "\033[?63;1;2;4;6;9;15;22c", true}, ReplyCase{"FourLast", "\033[?62;4c", true},
                      ReplyCase{"Xterm", "\033[?64;1;2;6;9;15;18;21;22c", false},
                      ReplyCase{"Tmux", "\033[?1;2c", false}, ReplyCase{"ClassFourOnly", "\033[?4c", false},
                      ReplyCase{"FortyTwo", "\033[?62;42c", false}, ReplyCase{"Cut", "\033[?63;4", false},
                      ReplyCase{"Nothing", "", false}, ReplyCase{"AfterTypedKeys", "ab\033[?62;4c", true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
