/*
 * Picks the fixed texts and box measures of the programming screen by instrument model.
 */
#include "logger/program_layout.h"

namespace vtx {

ProgramLayout ProgramLayoutFor(InstrumentModel model) {
  switch (model) {
    case InstrumentModel::Ppm548: return {"  ppm  ", "(.000-50) ", Column(21), 40, ""};
    case InstrumentModel::MgM3_726: return {" mg/m3 ", "(.000-.999) ", Column(19), 44, "    "};
    case InstrumentModel::Unknown: break;
  }
  // An unknown model gets empty texts and a narrower box.
  return {"", "", Column(28), 28, ""};
}

}  // namespace vtx
