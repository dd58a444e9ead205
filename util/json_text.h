// JSON text for the programs that write it (the export, the report, the
// live outlets): one string rule, so a name comes out the same everywhere.
#pragma once

#include <string>
#include <string_view>

namespace vtx {

// The text as a JSON string, quotes included. A name is bytes, not always
// UTF-8 (a DOS name may hold code-page-437 letters): well-formed UTF-8 is
// kept, and a byte that is not part of it is given as the character of its
// number (\u00XX, its ISO 8859-1 reading), so the line is valid JSON
// whatever the name. Quotes, backslashes and control characters are escaped.
std::string JsonString(std::string_view text);

}  // namespace vtx
