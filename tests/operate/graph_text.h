// The text a test reads back from the graph screen, for the live graph's
// own tests and the sampling-run scenarios alike.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/world.h"

namespace vtx::test {

// Text printed on the graph screen at a row, from a column, for n cells
// (cells without text read as blanks).
inline std::string GraphText(const World& w, int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) {
    std::uint8_t ch = w.ctx.graphics.TextAt(row, c);
    s += ch == 0 ? ' ' : static_cast<char>(ch);
  }
  return s;
}

}  // namespace vtx::test
