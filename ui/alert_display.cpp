/*
 * Shows a failure with a beep and a message, then waits in the way the caller chose; AttachToolkit
 * installs this as the context's alert handler.
 */
#include "ui/alert_display.h"

#include "core/context.h"
#include "core/keys.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

void ShowFailure(Context& ctx, const std::string& message, AlertWait wait) {
  ErrorBeep(ctx);
  ShowAlert(ctx, message);
  switch (wait) {
    case AlertWait::Pause:
      SleepOrKey(ctx, 1.0);
      RestoreTitleLine(ctx);
      return;
    case AlertWait::Key:
      WaitForKey(ctx);
      RestoreTitleLine(ctx);
      return;
    case AlertWait::Final:
      // The message stays where the program ends, the cursor under it.
      ctx.text.CursorRow = 2;
      ctx.text.CursorCol = 1;
      // No wait follows that would draw the screen, so it is drawn here.
      ctx.pump.Render();
      return;
  }
}

}  // namespace

void AttachToolkit(Context& ctx) {
  AttachRenderer(ctx);
  // The handler refers to ctx, so ctx must outlive it and stay in place.
  ctx.alerts = [&ctx](const std::string& message, AlertWait wait) { ShowFailure(ctx, message, wait); };
}

}  // namespace vtx
