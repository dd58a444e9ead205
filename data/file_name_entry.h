// Asking the user for the base name of the data files to be written.
#pragma once

#include <string>

namespace vtx {

struct Context;

// Returns the upper-case base name (1 to 8 characters), or sets cancelled
// and returns empty text when the user pressed ESC.
std::string AskFileName(Context& ctx, bool& cancelled);

}  // namespace vtx
