// The boxes of the screens: a double-lined window with its shadow, the
// shade that erases one, and the prompt box of one or more lines.
#pragma once

#include <cstdint>
#include <string>

#include "ui/colors.h"
#include "util/screen_position.h"

namespace vtx {

struct Context;

// The shade of the work area, which an erased box gives back.
inline constexpr std::uint8_t kShadeChar = 177;

// The start column of a text or box of width w centred on the screen.
Column CentredColumn(int width);

void DrawWindow(Context& ctx, Column column, Row row, int width, int height, int fg, int bg, const std::string& title);
inline void DrawWindow(Context& ctx, Column column, Row row, int width, int height, ColorPair c,
                       const std::string& title) {
  DrawWindow(ctx, column, row, width, height, c.Fg, c.Bg, title);
}
inline void DrawWindow(Context& ctx, const BoxArea& box, ColorPair c, const std::string& title) {
  DrawWindow(ctx, box.Column, box.Row, box.Width, box.Height, c, title);
}
void EraseBox(Context& ctx, Column column, Row row, int width, int height);
inline void EraseBox(Context& ctx, const BoxArea& box) { EraseBox(ctx, box.Column, box.Row, box.Width, box.Height); }

// The text's lines, split at "|" (20 at most), in a box; column and row 0
// centre it (and are written back). ErasePromptBox erases the last one.
void PromptBox(Context& ctx, Column& column, Row& row, const std::string& text, int fg, int bg);
inline void PromptBox(Context& ctx, Column& column, Row& row, const std::string& text, ColorPair c) {
  PromptBox(ctx, column, row, text, c.Fg, c.Bg);
}
void ErasePromptBox(Context& ctx);

}  // namespace vtx
