#include "link/replies.h"

namespace vtx {

std::string UnitsFromReply(std::string_view buffer) {
  std::string units(buffer.substr(0, 7));
  for (char& c : units)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Every place that shows the label counts on its 7 places.
  units.resize(7, ' ');
  return units;
}

}  // namespace vtx
