#include "logger/program_layout.h"

namespace vtx {

ProgramLayout ProgramLayoutFor(int instrumentType) {
  switch (instrumentType) {
    case 548: return {"  ppm  ", "(.000-50) ", 21, 40, ""};
    case 726: return {" mg/m3 ", "(.000-.999) ", 19, 44, "    "};
    default: return {"", "", 28, 28, ""};
  }
}

}  // namespace vtx
