// The texts of fixed-width fields: a flag as the three letters a setting
// shows, and a field's text without its blanks.
#pragma once

#include <string>

namespace vtx {

// "YES" for a set flag, "NO " for 0.
std::string YesNoText(int flag);
// Cuts the text at a NUL, then takes the blanks off both ends.
void TrimText(std::string& text);

}  // namespace vtx
