/*
 * Clears the screen in the line colours, prints the title, then lays 80 columns of shade over rows
 * 2 to 24, leaving row 1 standing.
 */
#include "ui/background_screen.h"

#include <string>

#include "core/context.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {

void DrawBackgroundScreen(Context& ctx) {
  SetColors(ctx, LineColors);
  ClearScreen(ctx);
  PrintAt(ctx, Row(1), Column(21), kProgramTitle);
  ShowCursor(ctx, false);
  SetColors(ctx, BackgroundColors);
  std::string shade(80, static_cast<char>(kShadeChar));
  for (Row row(2); row <= Row(24); ++row) PrintAt(ctx, row, Column(1), shade);
}

}  // namespace vtx
