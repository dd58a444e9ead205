/*
 * Tables of inputs and expected results fix how numbers become text and text becomes numbers. The
 * tests share no state. Text is compared exactly, so blanks and the place of the sign count as
 * part of the result, and each loop streams its input to tell a failing row from its neighbours.
 */
#include "util/number_format.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

// The float literals matter: 0.1f widened to double is slightly more than 0.1, and still has to
// print as .1. Seven significant digits are kept, so 12345678, with eight, goes over to the
// exponent form.
TEST(NumberFormat, PrintedNumber) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {5, " 5 "},
      {0, " 0 "},
      {0.05, " .05 "},
      {0.062f, " .062 "},
      {12.5, " 12.5 "},
      {50, " 50 "},
      {-2.5, "-2.5 "},
      {-0.5, "-.5 "},
      {1500, " 1500 "},
      {0.1f, " .1 "},
      {33.3f, " 33.3 "},
      {1.0 / 3, " .3333333 "},
      {0.001, " .001 "},
      {9999999, " 9999999 "},
      {12345678, " 1.234568E+07 "},
      {-0.0, " 0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintedNumber(c.value), c.text) << c.value;
}

TEST(NumberFormat, ShortNumberText) {
  EXPECT_EQ(ShortNumberText(0.05), ".05");
  EXPECT_EQ(ShortNumberText(0.1), ".1");
  EXPECT_EQ(ShortNumberText(50), "50");
  EXPECT_EQ(ShortNumberText(0.062f), ".062");
  EXPECT_EQ(ShortNumberText(-1.25), "-1.25");
}

// A mask with no place before the point drops the leading zero. A minus sign needs a place of its
// own: -5 overflows "#.#", while -1.5 fits "##.#".
TEST(NumberFormat, FormatMask) {
  struct Case {
    double value;
    const char* mask;
    const char* text;
  } cases[] = {
      {0.005, ".###", ".005"},
      {0.2, "#.##", "0.20"},
      {5, "##.#", " 5.0"},
      {0.062f, "##.###", " 0.062"},
      {0, "##.###", " 0.000"},
      {50, "##.###", "50.000"},
      {0.0625, ".##", ".06"},
      {0.3003f, ".###", ".300"},
      {3.003f, "#.##", "3.00"},
      {12.3456, "##.###", "12.346"},
      {7, "###", "  7"},
      // Too wide for the mask: "%" and the full digits.
      {123.4567, "##.###", "%123.457"},
      {1.5, ".###", "%1.500"},
      {-5, "#.#", "%-5.0"},
      {-1.5, "##.#", "-1.5"},
      {-0.0001, "#.##", "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMask(c.value, c.mask), c.text) << c.value << " " << c.mask;
}

TEST(NumberFormat, ParseNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"5", 5}, {"  .05", 0.05}, {"-2.5", -2.5}, {"+3", 3}, {"12.5abc", 12.5}, {".1/2", 0.1}, {"1.2.3", 1.2},
      {"", 0},  {"abc", 0},      {".", 0},       {"-", 0},  {" 0.062", 0.062}, {"1 2", 1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.value) << c.text;
}

// EXPECT_EQ holds 0 and -0.0 equal, so the -0.5 row does not fix the sign of the zero.
TEST(NumberFormat, RoundHalfEven) {
  struct Case {
    double value;
    double rounded;
  } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

}  // namespace
}  // namespace vtx
