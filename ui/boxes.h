// The boxes of the screens: a double-lined window with its shadow, the
// shade that erases one, and the prompt box of one or more lines.
#pragma once

#include <cstdint>
#include <string>

#include "ui/colors.h"

namespace vtx {

struct Context;

// The shade of the work area, which an erased box gives back.
inline constexpr std::uint8_t kShadeChar = 177;

// The start column of a text or box of width w centred on the screen.
int CentredColumn(int width);

void DrawWindow(Context& ctx, int column, int row, int width, int height, int fg, int bg,
                const std::string& title);
inline void DrawWindow(Context& ctx, int column, int row, int width, int height, ColorPair c,
                       const std::string& title) {
  DrawWindow(ctx, column, row, width, height, c.Fg, c.Bg, title);
}
void EraseBox(Context& ctx, int column, int row, int width, int height);

// The text's lines, split at "|" (20 at most), in a box; column and row 0
// centre it (and are written back). ErasePromptBox erases the last one.
void PromptBox(Context& ctx, int& column, int& row, const std::string& text, int fg, int bg);
inline void PromptBox(Context& ctx, int& column, int& row, const std::string& text, ColorPair c) {
  PromptBox(ctx, column, row, text, c.Fg, c.Bg);
}
void ErasePromptBox(Context& ctx);

}  // namespace vtx
