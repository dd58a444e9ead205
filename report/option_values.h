// The values vtx-report's options take, read by one rule for the report of
// data files and for the survey's report.
#pragma once

#include <optional>
#include <string>

#include "report/report_pdf.h"

namespace vtx {

// A finite number above 0, the whole text, as --limit and --action-level
// take it; none otherwise.
std::optional<double> PositiveNumber(const std::string& text);
// An integer, the whole text; none otherwise.
std::optional<int> WholeNumber(const std::string& text);
// The text with its ASCII capitals made small: option words in any case.
std::string Lowered(std::string text);

// An option word with its value in it ("--limit=.05"): the name and the
// value; any other word is its name alone, its value the next word.
struct OptionWord {
  std::string Name;
  std::optional<std::string> Value;
};
OptionWord SplitOptionWord(const std::string& word);

// --paper's value, "a4" or "letter" in any case; none for another.
std::optional<Paper> PaperNamed(const std::string& value);

}  // namespace vtx
