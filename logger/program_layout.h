// What the programming screen shows for each instrument type: the units
// label, the range text, the set-point box and the filler after its status.
#pragma once

#include <string>

namespace vtx {

struct ProgramLayout {
  std::string UnitsText;     // "  ppm  ", " mg/m3 " or empty
  std::string RangeText;     // "(.000-50) ", "(.000-.999) " or empty
  int SetPointBoxColumn;
  int SetPointBoxWidth;
  std::string StatusFiller;  // printed after the set-point status
};

ProgramLayout ProgramLayoutFor(int instrumentType);

}  // namespace vtx
