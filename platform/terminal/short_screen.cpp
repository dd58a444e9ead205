#include "platform/terminal/short_screen.h"

#include <optional>
#include <utility>

namespace vtx {

namespace {

using Row = std::array<DisplayCell, kScreenCols>;

// A row of one cell repeated (the shading, a blank line).
bool Plain(const Row& row) {
  for (const DisplayCell& cell : row)
    if (!(cell == row[0])) return false;
  return true;
}

// A cell that shows something: not a blank, not an empty braille cell.
bool Ink(const DisplayCell& cell) { return cell.Glyph != U' ' && cell.Glyph != U'\u2800'; }

// The first and last column (0-based) that show something; nullopt for none.
std::optional<std::pair<int, int>> InkSpan(const Row& row) {
  int first = -1, last = -1;
  for (int c = 0; c < kScreenCols; ++c)
    if (Ink(row[c])) {
      if (first < 0) first = c;
      last = c;
    }
  if (first < 0) return std::nullopt;
  return std::make_pair(first, last);
}

// Row 24 (upper) and the message line (lower) on one row.
Row ShareLastRow(const Row& upper, const Row& lower) {
  const auto upperInk = InkSpan(upper);
  const auto lowerInk = InkSpan(lower);
  if (!upperInk) return lower;
  if (!lowerInk) return upper;
  Row shared = lower;
  const auto [u0, u1] = *upperInk;
  const auto [l0, l1] = *lowerInk;
  int shift = 0;  // where row 24's text goes, as a move from its own columns
  if (u1 < l0 - 1 || u0 > l1 + 1) {
    shift = 0;  // apart already, with a blank between
  } else if (const int width = u1 - u0 + 1; kScreenCols - width > l1 + 1) {
    shift = kScreenCols - width - u0;  // flush right, past the message
  } else if (width < l0) {
    shift = -u0;  // flush left, before the message
  } else {
    return lower;  // no room beside the message: row 24 gives way
  }
  for (int c = u0; c <= u1; ++c) {
    const int to = c + shift;
    if (Ink(upper[c]) && !Ink(shared[to])) shared[to] = upper[c];
  }
  return shared;
}

}  // namespace

DisplayGrid FoldToShortScreen(const DisplayGrid& grid) {
  DisplayGrid shown = grid;
  const Row& row24 = grid.Cells[kScreenRows - 2];
  const Row& messageLine = grid.Cells[kScreenRows - 1];
  shown.Cells[kShortScreenRows - 1] = Plain(row24) ? messageLine : ShareLastRow(row24, messageLine);
  shown.Cells[kScreenRows - 1] = Row{};
  if (shown.CursorRow > kShortScreenRows) shown.CursorRow = kShortScreenRows;
  return shown;
}

}  // namespace vtx
