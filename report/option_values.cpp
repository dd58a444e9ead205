/*
 * Reads option text without regard to locale; the number and paper readers return none for text
 * that does not fit instead of throwing.
 */
#include "report/option_values.h"

#include <charconv>
#include <cmath>

namespace vtx {

std::optional<double> PositiveNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars takes "inf" and "nan" as numbers, hence the finite check; "5x" stops at the x,
  // short of end, and gives none.
  if (text.empty() || error != std::errc{} || at != end || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // A minus sign is accepted, so "-5" passes; a number too large for int sets error.
  if (text.empty() || error != std::errc{} || at != end) return std::nullopt;
  return value;
}

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

OptionWord SplitOptionWord(const std::string& word) {
  const std::size_t equals = word.find('=');
  if (word.rfind("--", 0) != 0 || equals == std::string::npos) return {word, std::nullopt};
  // Only the first equals sign splits: "--a=b=c" gives "--a" and "b=c", while "--a=" gives an
  // empty value, not none.
  return {word.substr(0, equals), word.substr(equals + 1)};
}

std::optional<Paper> PaperNamed(const std::string& value) {
  const std::string paper = Lowered(value);
  if (paper == "a4") return Paper::A4;
  if (paper == "letter") return Paper::Letter;
  return std::nullopt;
}

}  // namespace vtx
