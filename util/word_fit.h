// A line of text in a given number of columns, shortened at a word.
#pragma once

#include <cstddef>
#include <string>

namespace vtx {

// text as it fits in width columns (one byte a column): whole when it
// does, else cut after the last whole word that leaves room for "...".
std::string FitToWidth(const std::string& text, std::size_t width);

}  // namespace vtx
