/*
 * Writes single texts to row 25 (messages) and row 1 (alerts), blanking the row first so that no
 * tail of a longer text remains. On a graphics screen ShowAlert and RestoreTitleLine go through
 * ShowMessage instead, and a message then holds the program for half a second. WaitForKey puts up
 * its prompt, waits, and takes it away again.
 */
#include "ui/message_lines.h"

#include <algorithm>
#include <cmath>

#include "core/context.h"
#include "ui/boxes.h"
#include "core/clock.h"
#include "ui/colors.h"
#include "ui/current_colors.h"
#include "core/keys.h"
#include "ui/text_screen.h"

namespace vtx {

namespace {

// CINT: to the nearest integer, halves to the even neighbour.
int Cint(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

void ClearMessageLine(Context& ctx) {
  ColorKeeper keep(ctx);
  SetColors(ctx, LineColors);
  PrintAt(ctx, Row(25), Column(1), std::string(79, ' '));
  ShowCursor(ctx, false);
}

void ShowMessage(Context& ctx, const std::string& text) {
  ClearMessageLine(ctx);
  {
    ColorKeeper keep(ctx);
    SetColors(ctx, LineColors);
    PrintAt(ctx, Row(25), CentredColumn(static_cast<int>(text.size())), text);
    ShowCursor(ctx, false);
  }
  if (ctx.graphics.Active()) Delay(ctx, 0.5);
}

void ShowAlert(Context& ctx, const std::string& text) {
  if (ctx.graphics.Active()) {
    ShowMessage(ctx, text);
    return;
  }
  {
    ColorKeeper keep(ctx);
    SetColors(ctx, AlertColors);
    PrintAt(ctx, Row(1), Column(1), std::string(80, ' '));
    // Half the free width, never below 0: 25 characters leave 55, and 27.5 rounds to 28 blanks; 27
    // leave 53, and 26.5 rounds to 26. A text longer than 80 gets no blanks.
    int lead = std::max(Cint((80 - static_cast<double>(text.size())) / 2), 0);
    PrintAt(ctx, Row(1), Column(1), std::string(static_cast<size_t>(lead), ' ') + text);
  }
  Locate(ctx, Row(2), Column(1));
}

void RestoreTitleLine(Context& ctx) {
  if (ctx.graphics.Active()) {
    ShowMessage(ctx, "");
    return;
  }
  ColorKeeper keep(ctx);
  SetColors(ctx, LineColors);
  PrintAt(ctx, Row(1), Column(1), std::string(80, ' '));
  PrintAt(ctx, Row(1), Column(1), std::string(20, ' ') + kProgramTitle);
}

void WaitForKey(Context& ctx) {
  ShowMessage(ctx, "Press Any Key To Continue");
  WaitKey(ctx);
  if (ctx.graphics.Active()) ShowMessage(ctx, "");
  else ClearMessageLine(ctx);
}

}  // namespace vtx
