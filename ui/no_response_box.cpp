#include "ui/no_response_box.h"

#include <string>

#include "core/context.h"
#include "ui/background_screen.h"
#include "ui/toolkit.h"

namespace vtx {

void ShowNoResponseBox(Context& ctx) {
  DrawBackgroundScreen(ctx);
  int column = 0, row = 10;
  PromptBox(ctx, column, row,
            std::string("  No Response On ComPort #") + ctx.config.PortDigit + "|  Serial Port Not Active",
            WarningColors);
  ErrorBeep(ctx);
  WaitForKey(ctx);
  ErasePromptBox(ctx);
}

}  // namespace vtx
