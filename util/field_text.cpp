/*
 * Pads NO to the width of YES, so either overprints the other, and strips field text in place.
 */
#include "util/field_text.h"

namespace vtx {

std::string YesNoText(int flag) { return flag ? "YES" : "NO "; }

void TrimText(std::string& text) {
  auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace vtx
