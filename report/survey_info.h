// The survey's details as the hygienist writes them in a text file, one
// "Key = value" a line (the worker, the place, the instrument, its
// calibration), and the per-shift table for a spreadsheet. Pure.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report/shifts.h"

namespace vtx {

struct SurveyInfo {
  std::vector<std::pair<std::string, std::string>> Entries;  // in the order written
  int BadLine = 0;                                           // from 1; 0 when the file is good
  std::string Problem;                                       // what is wrong with that line
};

// Lines "Key = value", key and value trimmed; a line whose first character
// other than a blank is '#' is a comment, and blank lines are skipped. A
// line without '=' or with an empty key, a key given twice and a line that
// is not UTF-8 are refused.
SurveyInfo ParseSurveyInfo(const std::string& bytes);

// The info as a JSON object, keys as written.
std::string SurveyInfoJson(const SurveyInfo& info);

// The header row of the shift table.
extern const char* const kShiftTableHeader;
// The shift table: a header row and a row a shift, CRLF after each, numbers
// with a point, an empty field for a figure there is none of.
std::string ShiftTableCsv(const std::vector<ShiftFigures>& shifts);

}  // namespace vtx
