// The vertical scale of the live graph and of the stored-data graph: ten
// labelled divisions chosen from a fixed table by the value to show, and the
// pixel row of a value.
#pragma once

#include <string>

namespace vtx {

struct ScaleChoice {
  int Row = 0;              // 1-13, the table row chosen
  float LabelStep = 0;      // value per division, the label of division 1
  std::string LabelFormat;  // ".###", "#.##" or "##.#"
  float FullScale = 0;      // 10 x LabelStep, the value at the top of the plot

  float Divisor = 0;     // label of division k is k / Divisor ...
  float Multiplier = 0;  // ... or k x Multiplier (the other is 0)

  float Label(int k) const;
  std::string LabelText(int k) const;  // Label(k) in LabelFormat
};

// The first table row whose range holds v (ranges include both ends, the
// first "below 0.05"). Compared in single precision, as readings are kept.
ScaleChoice ChooseScale(float v);

// round(plotTop + 20 x cellHeight - INT(2 x cellHeight x v / labelStep)).
int ValueToY(float v, float labelStep, int plotTop, int cellHeight);

}  // namespace vtx
