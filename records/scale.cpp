#include "records/scale.h"

#include <cmath>

#include "util/number_format.h"

namespace vtx {

namespace {

struct ScaleRow {
  float Upper;  // the highest value the row takes (row 1: below it)
  float Divisor;
  float Multiplier;
  const char* Format;
};

// The divisors 33.3 and 3.33 are the system's own: those scales end at
// 0.3003 and 3.003, not at 0.3 and 3.
constexpr ScaleRow kRows[] = {
    {0.05f, 200, 0, ".###"}, {0.1f, 100, 0, ".###"}, {0.2f, 50, 0, ".###"}, {0.3f, 33.3f, 0, ".###"},
    {0.5f, 20, 0, ".###"},   {1, 10, 0, "#.##"},     {2, 5, 0, "#.##"},     {3, 3.33f, 0, "#.##"},
    {5, 2, 0, "#.##"},       {10, 0, 1, "##.#"},     {20, 0, 2, "##.#"},    {30, 0, 3, "##.#"},
    {0, 0, 5, "##.#"},  // anything else
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

}  // namespace

float ScaleChoice::Label(int k) const {
  return Divisor != 0 ? static_cast<float>(k) / Divisor : static_cast<float>(k) * Multiplier;
}

std::string ScaleChoice::LabelText(int k) const { return FormatMask(Label(k), LabelFormat); }

ScaleChoice ChooseScale(float v) {
  int row = kRowCount;
  if (v < kRows[0].Upper) {
    row = 1;
  } else {
    for (int r = 2; r < kRowCount; ++r)
      if (v <= kRows[r - 1].Upper) {
        row = r;
        break;
      }
  }
  const ScaleRow& chosen = kRows[row - 1];
  ScaleChoice s;
  s.Row = row;
  s.Divisor = chosen.Divisor;
  s.Multiplier = chosen.Multiplier;
  s.LabelFormat = chosen.Format;
  s.LabelStep = s.Label(1);
  s.FullScale = 10 * s.LabelStep;
  return s;
}

int ValueToY(float v, float labelStep, int plotTop, int cellHeight) {
  // The values are thousandths held in single precision: a quotient that is
  // a whole number in decimal may come out a hair below it, which must not
  // drop the point a pixel.
  double divisions = 2.0 * cellHeight * static_cast<double>(v) / static_cast<double>(labelStep);
  double y = plotTop + 20.0 * cellHeight - std::floor(divisions + 1e-4);
  return static_cast<int>(RoundHalfEven(y));
}

}  // namespace vtx
