// The values vtx-report's options take, read by one rule for the report of
// data files and for the survey's report.
#pragma once

#include <optional>
#include <string>

namespace vtx {

// A finite number above 0, the whole text, as --limit and --action-level
// take it; none otherwise.
std::optional<double> PositiveNumber(const std::string& text);
// An integer, the whole text; none otherwise.
std::optional<int> WholeNumber(const std::string& text);
// The text with its ASCII capitals made small: option words in any case.
std::string Lowered(std::string text);

}  // namespace vtx
