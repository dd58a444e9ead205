// The report's summary table: the stored table's lines, with its summary
// rules, for the records that close a summary interval, and the last record
// whatever it closes, so the table runs to the end of the span.
#pragma once

#include <string>
#include <vector>

#include "report/figures.h"

namespace vtx {

std::vector<std::string> SummaryRows(const Timeline& line, int interval);

}  // namespace vtx
