/*
 * Beeps, draws the box and, for a known cause, adds an alert before waiting for a key; the box is
 * erased last.
 */
#include "ui/no_graphics_box.h"

#include "core/context.h"
#include "ui/message_lines.h"
#include "ui/toolkit.h"

namespace vtx {

std::string NoGraphicsCauseText(NoGraphicsCause cause) {
  switch (cause) {
    case NoGraphicsCause::Untold: return {};
    case NoGraphicsCause::NoUtf8Locale: return "no UTF-8 locale for the graph; set e.g. LANG=C.UTF-8";
  }
  return {};
}

void ShowNoGraphicsCardBox(Context& ctx) {
  ErrorBeep(ctx);
  Column column(0);
  Row row(10);
  PromptBox(ctx, column, row, "No Graphics Card Present", WarningColors);
  const std::string cause = NoGraphicsCauseText(ctx.WhyNoGraphics);
  if (!cause.empty()) ShowAlert(ctx, cause);
  WaitForKey(ctx);
  // Row 1 is rewritten only if the alert took it; with Untold the title was never covered.
  if (!cause.empty()) RestoreTitleLine(ctx);
  ErasePromptBox(ctx);
}

}  // namespace vtx
