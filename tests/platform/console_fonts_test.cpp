#include "platform/screen/console_fonts.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

// The tables are indexed by code-page-437 byte, whatever order the console
// fonts keep their glyphs in.
TEST(ConsoleFonts, GlyphsFollowTheCodePage) {
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(kConsoleFont8[219][row], 0xFF);  // full block
    EXPECT_EQ(kConsoleFont8[' '][row], 0);
  }
  for (int row = 0; row < 14; ++row) {
    EXPECT_EQ(kConsoleFont14[219][row], 0xFF);
    EXPECT_EQ(kConsoleFont14[' '][row], 0);
    EXPECT_EQ(kConsoleFont14[179][row] & 0x18, 0x18);  // vertical line down the middle
  }
  EXPECT_EQ(kConsoleFont14[220][13], 0xFF);  // lower half block
  EXPECT_EQ(kConsoleFont14[220][0], 0);
  // A letter and a shade character are real glyphs, not blanks.
  int lit = 0;
  for (int row = 0; row < 14; ++row) lit += kConsoleFont14['A'][row] != 0 && kConsoleFont14[177][row] != 0;
  EXPECT_GT(lit, 5);
}

}  // namespace
}  // namespace vtx
