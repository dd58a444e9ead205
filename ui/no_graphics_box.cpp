#include "ui/no_graphics_box.h"

#include "ui/toolkit.h"

namespace vtx {

void ShowNoGraphicsCardBox(Context& ctx) {
  ErrorBeep(ctx);
  int column = 0, row = 10;
  PromptBox(ctx, column, row, "No Graphics Card Present", WarningColors);
  WaitForKey(ctx);
  ErasePromptBox(ctx);
}

}  // namespace vtx
