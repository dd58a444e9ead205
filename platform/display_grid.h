// What the user sees: 80 x 25 cells of Unicode glyphs in the 16 PC colours.
// The text screen and the graphics screen are both turned into this grid, and
// the terminal renderer shows nothing else.
#pragma once

#include <array>
#include <cstdint>

namespace vtx {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct DisplayCell {
  char32_t Glyph = U' ';
  std::uint8_t Fg = 7;  // PC colour 0..15
  std::uint8_t Bg = 0;  // PC colour 0..15
  bool Blink = false;
  bool operator==(const DisplayCell&) const = default;
};

struct DisplayGrid {
  std::array<std::array<DisplayCell, kScreenCols>, kScreenRows> Cells{};
  bool CursorVisible = false;
  int CursorRow = 1, CursorCol = 1;  // 1-based
  bool operator==(const DisplayGrid&) const = default;
};

}  // namespace vtx
