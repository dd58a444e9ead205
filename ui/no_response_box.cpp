/*
 * Turns the record of a failed serial open into one screen line and shows it as an alert beside
 * the box until a key comes. CauseText builds the wording, and SerialOpenFailureText calls it
 * again with less of the device's name until the line fits. An empty text means no alert, and so
 * no title to restore.
 */
#include "ui/no_response_box.h"

#include <string>

#include "core/context.h"
#include "platform/display_grid.h"
#include "ui/background_screen.h"
#include "ui/message_lines.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

// The cause after the device's name and ": ", or alone when name is empty.
std::string CauseText(const SerialOpenFailure& f, std::string device) {
  if (!device.empty()) device += ": ";
  using Cause = SerialOpenFailure::Cause;
  switch (f.Kind) {
    // Empty even when a device name was given, so that ShowNoResponseBox can tell "no cause" by
    // the empty text.
    case Cause::None: return {};
    case Cause::NoSuchDevice: return device + "no such device (see ls /dev/serial/by-id)";
    case Cause::PermissionDenied:
      if (f.Group.empty()) return device + "permission denied";
      if (f.InGroup) return device + "permission denied (group " + f.Group + ": log in again)";
      return device + "permission denied (join group " + f.Group + ", log in again)";
    case Cause::Busy: return device + "busy, held by " + (f.Holder.empty() ? std::string("another program") : f.Holder);
    case Cause::Other: return device + f.SystemReason;
  }
  return {};
}

}  // namespace

std::string SerialOpenFailureText(const SerialOpenFailure& failure) {
  std::string text = CauseText(failure, failure.Device);
  // Busy with no known holder takes 29 characters, so a path of 49 and its ": " just fill 80; from
  // 50 on, only the name after the last slash is tried.
  if (text.size() > static_cast<std::size_t>(kScreenCols)) {
    const std::size_t slash = failure.Device.rfind('/');
    text = CauseText(failure, slash == std::string::npos ? failure.Device : failure.Device.substr(slash + 1));
  }
  if (text.size() > static_cast<std::size_t>(kScreenCols)) text = CauseText(failure, "");
  if (text.size() > static_cast<std::size_t>(kScreenCols)) text.resize(kScreenCols);
  return text;
}

void ShowNoResponseBox(Context& ctx) {
  DrawBackgroundScreen(ctx);
  Column column(0);
  Row row(10);
  PromptBox(ctx, column, row,
            std::string("  No Response On ComPort #") + ctx.config.PortDigit + "|  Serial Port Not Active",
            WarningColors);
  const std::string cause = SerialOpenFailureText(ctx.platform.serial.LastOpenFailure());
  if (!cause.empty()) ShowAlert(ctx, cause);
  ErrorBeep(ctx);
  WaitForKey(ctx);
  if (!cause.empty()) RestoreTitleLine(ctx);
  ErasePromptBox(ctx);
}

}  // namespace vtx
