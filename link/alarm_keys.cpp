/*
 * Ties F6 to switching the alarm on and F5 to switching it off; each routine makes its sound,
 * sends its one-byte command, then enables or disables F5 to match.
 */
#include "link/alarm_keys.h"

#include "core/context.h"
#include "link/replies.h"
#include "link/serial_link.h"
#include "ui/sound.h"

namespace vtx {

void AlarmOnKeyHandler(Context& ctx) {
  Sound(ctx, 1500, 27);
  SendCommand(ctx, std::string(1, static_cast<char>(AlarmOnCommand)));
  ctx.pump.EnableKey(scan::F5, true);
}

void AlarmOffKeyHandler(Context& ctx) {
  Sound(ctx, 1500, 0);
  SendCommand(ctx, std::string(1, static_cast<char>(AlarmOffCommand)));
  ctx.pump.EnableKey(scan::F5, false);
}

void AttachAlarmKeys(Context& ctx) {
  // The handlers hold ctx by reference, so it must outlive them.
  ctx.pump.AttachKey(scan::F5, [&ctx] { AlarmOffKeyHandler(ctx); });
  ctx.pump.AttachKey(scan::F6, [&ctx] { AlarmOnKeyHandler(ctx); });
  ctx.pump.EnableKey(scan::F5, false);
  ctx.pump.EnableKey(scan::F6, false);
}

}  // namespace vtx
