/*
 * Draws boxes into the text screen and gives their area back to the shade. DrawWindow writes cells
 * directly with its own attribute, while the other functions print in the current colours and
 * restore them through a ColorKeeper. PromptBox records its area in the context for
 * ErasePromptBox, which knows only the latest one, so a second prompt box drawn before the erase
 * replaces the first one's record.
 */
#include "ui/boxes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/context.h"
#include "ui/current_colors.h"
#include "ui/text_screen.h"

namespace vtx {

// Width 20 gives column 31 (31 to 50); width 21 gives floor(29.5) + 1 = 30 (30 to 50).
Column CentredColumn(int width) { return Column(static_cast<int>(std::floor(40 - width / 2.0)) + 1); }

void DrawWindow(Context& ctx, Column left, Row top, int width, int height, int fg, int bg, const std::string& title) {
  CellScreen& s = ctx.text;
  const int column = left.Value(), row = top.Value();
  std::uint8_t attr = MakeAttribute(fg, bg);
  int right = column + width - 1, bottom = row + height - 1;
  for (int r = row; r <= bottom; ++r)
    for (int c = column; c <= right; ++c) {
      std::uint8_t ch = ' ';
      // Later tests override earlier ones: a corner matches both edges, so the corner tests must
      // come last.
      if (r == row || r == bottom) ch = 205;
      if (c == column || c == right) ch = 186;
      if (r == row && c == column) ch = 201;
      if (r == row && c == right) ch = 187;
      if (r == bottom && c == column) ch = 200;
      if (r == bottom && c == right) ch = 188;
      s.Put(r, c, ch, attr);
    }
  // The bracketed title must leave part of the top edge visible: a box 20 wide takes at most 15
  // characters.
  if (!title.empty() && static_cast<int>(title.size()) + 2 < width - 2) {
    std::string framed = "[" + title + "]";
    for (size_t i = 0; i < framed.size(); ++i)
      s.Put(row, column + 1 + static_cast<int>(i), static_cast<std::uint8_t>(framed[i]), attr);
  }
  // The shadow lies two columns to the left and one row below, outside the given width and height.
  std::uint8_t shadow = MakeAttribute(fg, 0);
  for (int r = row + 1; r <= bottom; ++r) {
    s.Put(r, column - 2, ' ', shadow);
    s.Put(r, column - 1, ' ', shadow);
  }
  for (int c = column - 2; c < column - 2 + width; ++c) s.Put(row + height, c, ' ', shadow);
}

void EraseBox(Context& ctx, Column column, Row row, int width, int height) {
  ColorKeeper keep(ctx);
  SetColors(ctx, BackgroundColors);
  const Column start = std::max(column - 2, Column(1));
  std::string shade(static_cast<size_t>(width + 2), static_cast<char>(kShadeChar));
  // The end row is included because the shadow takes one row more than the height.
  for (Row r = row; r <= row + height; ++r) PrintAt(ctx, r, start, shade);
}

void PromptBox(Context& ctx, Column& column, Row& row, const std::string& text, int fg, int bg) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    lines.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    // Text after the twentieth line is dropped. Empty text still gives one empty line.
    if (bar == std::string::npos || lines.size() == 20) break;
    start = bar + 1;
  }
  size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, l.size());
  const int width = static_cast<int>(longest) + 4, height = static_cast<int>(lines.size()) + 2;
  if (column == Column(0)) column = CentredColumn(width);
  // One line makes height 3, so floor(10.5) + 1 puts the box on rows 11 to 13.
  if (row == Row(0)) row = Row(static_cast<int>(std::floor(12 - height / 2.0)) + 1);
  ctx.screen.LastPromptBox = BoxArea{column, row, width, height};
  ColorKeeper keep(ctx);
  DrawWindow(ctx, column, row, width, height, fg, bg, "");
  SetColors(ctx, fg, bg);
  for (size_t i = 0; i < lines.size(); ++i) PrintAt(ctx, row + 1 + static_cast<int>(i), column + 2, lines[i]);
}

void ErasePromptBox(Context& ctx) {
  const BoxArea& b = ctx.screen.LastPromptBox;
  EraseBox(ctx, b);
}

}  // namespace vtx
