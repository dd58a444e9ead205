/*
 * Pins the choice of the plot's scale for a value, the labels of its ten divisions and the pixel
 * row a value falls on. The label step ties these together: full scale is ten steps, and the
 * height of a value is counted in steps above the axis.
 */
#include "records/scale.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

// Row 1 ends before 0.05, which already takes row 2, while later limits such as 0.1 and 0.2 still
// belong to the row they end. A negative value gets the first row, and 64 stays on row 13 although
// its full scale is 50.
TEST(Scale, ChooseScaleBoundaries) {
  struct Case {
    float v;
    int row;
    const char* format;
    double fullScale;
    const char* top;
    const char* bottom;
  } cases[] = {
      {0, 1, ".###", 0.05, ".050", ".005"},       {0.0499f, 1, ".###", 0.05, ".050", ".005"},
      {-1, 1, ".###", 0.05, ".050", ".005"},      {0.05f, 2, ".###", 0.1, ".100", ".010"},
      {0.062f, 2, ".###", 0.1, ".100", ".010"},   {0.1f, 2, ".###", 0.1, ".100", ".010"},
      {0.1001f, 3, ".###", 0.2, ".200", ".020"},  {0.2f, 3, ".###", 0.2, ".200", ".020"},
      {0.25f, 4, ".###", 0.3003, ".300", ".030"}, {0.3f, 4, ".###", 0.3003, ".300", ".030"},
      {0.3001f, 5, ".###", 0.5, ".500", ".050"},  {0.5f, 5, ".###", 0.5, ".500", ".050"},
      {0.7f, 6, "#.##", 1, "1.00", "0.10"},       {1, 6, "#.##", 1, "1.00", "0.10"},
      {1.5f, 7, "#.##", 2, "2.00", "0.20"},       {2, 7, "#.##", 2, "2.00", "0.20"},
      {3, 8, "#.##", 3.003, "3.00", "0.30"},      {4, 9, "#.##", 5, "5.00", "0.50"},
      {5, 9, "#.##", 5, "5.00", "0.50"},          {7, 10, "##.#", 10, "10.0", " 1.0"},
      {10, 10, "##.#", 10, "10.0", " 1.0"},       {15, 11, "##.#", 20, "20.0", " 2.0"},
      {30, 12, "##.#", 30, "30.0", " 3.0"},       {35, 13, "##.#", 50, "50.0", " 5.0"},
      {64, 13, "##.#", 50, "50.0", " 5.0"},
  };
  for (const auto& c : cases) {
    ScaleChoice s = ChooseScale(c.v);
    EXPECT_EQ(s.Row, c.row) << c.v;
    EXPECT_EQ(s.LabelFormat, c.format) << c.v;
    // Rows 4 and 8 step by 1 / 33.3 and 1 / 3.33, so their full scale lies slightly above the
    // round label: 10 / 33.3 = 0.3003, shown as .300.
    EXPECT_NEAR(s.FullScale, c.fullScale, 1e-5) << c.v;
    EXPECT_FLOAT_EQ(s.FullScale, 10 * s.LabelStep) << c.v;
    EXPECT_EQ(s.LabelText(10), c.top) << c.v;
    EXPECT_EQ(s.LabelText(1), c.bottom) << c.v;
  }
}

TEST(Scale, LabelsOfEveryDivision) {
  ScaleChoice s = ChooseScale(0.25f);  // k / 33.3
  const char* want[] = {".030", ".060", ".090", ".120", ".150", ".180", ".210", ".240", ".270", ".300"};
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(s.LabelText(k), want[k - 1]) << k;
  EXPECT_FLOAT_EQ(ChooseScale(2.5f).Label(7), 7 / 3.33f);
}

// The axis lies 20 cells below the top, 21 + 20 * 14 = 301, and a division is two cells high. For
// 0.15 on a step of 0.03003003 the height is 4.995 divisions or 139.86 pixels, cut to 139, so y is
// 162.
TEST(Scale, ValueToY) {
  // EGA layout: plot from y 21 (top) to 301 (bottom), 28 pixels a division.
  struct Case {
    float v;
    float step;
    int y;
  } cases[] = {
      {0, 0.005f, 301},          {0.005f, 0.005f, 273}, {0.0025f, 0.005f, 287},
      {0.0026f, 0.005f, 287},  // INT rounds down: 14.56 pixels -> 14
      {0.0375f, 0.005f, 91},     {25, 5, 161},          {50, 5, 21},
      {0.15f, 0.03003003f, 162},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueToY(c.v, c.step, 21, 14), c.y) << c.v;
  // CGA: top 12, 8-pixel cells.
  EXPECT_EQ(ValueToY(0, 0.01f, 12, 8), 172);
  EXPECT_EQ(ValueToY(0.1f, 0.01f, 12, 8), 12);
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

// The exact quotient of the floats 0.225f and 0.005f lies just under 45, so plain rounding down
// would give 1259 pixels in place of 1260. The result is not held inside the plot: y is -959 in
// that case.
TEST(ValueToY, WholeDivisionsLandOnTheirPixel) {
  // 0.225 on the 0.05 scale is exactly 45 divisions of 0.005: 1260 / 14 rows.
  struct Case {
    float V, Step;
    int Top, Cell, Y;
  };
  const Case cases[] = {
      {0.225f, 0.005f, 21, 14, 21 + 280 - 1260},
      {0.325f, 0.05f, 12, 8, 12 + 160 - 104},
      {0.525f, 0.05f, 12, 8, 12 + 160 - 168},
      {0.0f, 0.005f, 21, 14, 301},
      {0.05f, 0.005f, 21, 14, 21},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueToY(c.V, c.Step, c.Top, c.Cell), c.Y) << c.V;
}

}  // namespace
}  // namespace vtx
