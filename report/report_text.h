// The texts vtx-report writes: numbers as the report gives them, names that
// may not be UTF-8 made safe for JSON and for the PDF, and the one JSON
// object of the figures.
#pragma once

#include "util/json_text.h"

#include <optional>
#include <string>
#include <vector>

#include "report/figures.h"
#include "report/shifts.h"

namespace vtx {

// A figure to at most 6 decimals, trailing zeros and point left out, with
// the zero before the point that JSON wants: 0.043125, 120, 0.05.
std::string FigureNumber(double value);
// To exactly that many decimals: 0.0431.
std::string FixedNumber(double value, int decimals);
// The shortest text that reads back as the same number (a limit as given):
// 0.05, 1e-09.
std::string ExactNumber(double value);

// The text as UTF-8: each byte that is not part of a well-formed UTF-8
// sequence stands as the character of its number (its ISO 8859-1 reading),
// and control characters as U+FFFD, so any file name can be shown.
std::string DisplayText(const std::string& bytes);

struct ReportHeader {
  std::vector<std::string> Files;
  std::string Unit;  // "mg/m3" or "ppm"
};

// The figures as one JSON object, without a line end: times in ISO 8601,
// numbers as numbers, null for a figure there is none of (the sample
// interval of a single record among them); without a limit
// "limit" is null and "minutes_above_limit" is left out.
// The survey's members, when given, go in before "limit".
std::string FiguresJson(const ReportHeader& header, const Timeline& line, const ExposureFigures& f,
                        const std::string& surveyMembers = "");

// The members a survey adds to that object, each after a comma: "limits"
// (null for a limit not given) and "shifts", the figures of each shift.
std::string SurveyJsonMembers(const SurveyLimits& limits, const std::vector<ShiftFigures>& shifts);

}  // namespace vtx
