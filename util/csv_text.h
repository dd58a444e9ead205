// CSV text for the programs that write it (the export, the report's shift
// table): one field rule, as RFC 4180 has it.
#pragma once

#include <string>
#include <string_view>

namespace vtx {

// The field as it stands where it holds no comma, quote or line end;
// otherwise quoted, with its quotes doubled.
std::string CsvField(std::string_view text);

}  // namespace vtx
