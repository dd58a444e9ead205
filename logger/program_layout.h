// What the programming screen shows for each instrument type: the units
// label, the range text, the set-point box and the filler after its status.
#pragma once

#include <string>

#include "records/config_record.h"
#include "util/screen_position.h"

namespace vtx {

struct ProgramLayout {
  std::string UnitsText;  // "  ppm  ", " mg/m3 " or empty
  std::string RangeText;  // "(.000-50) ", "(.000-.999) " or empty
  Column SetPointBoxColumn;
  int SetPointBoxWidth;
  std::string StatusFiller;  // printed after the set-point status
};

ProgramLayout ProgramLayoutFor(InstrumentModel model);

}  // namespace vtx
