/*
 * Switches the instrument's alarm and the PC tone together, enabling F5 with each alarm-on and
 * disabling it with alarm-off.
 */
#include "operate/alarm_keys.h"

#include "core/context.h"
#include "operate/instrument_commands.h"
#include "ui/sound.h"

namespace vtx {

void AlarmOnKeyHandler(Context& ctx) {
  Sound(ctx, 1500, 27);
  // Counted before the command goes out, so a poll awaiting its reply sees the change and asks
  // again.
  ++ctx.AlarmKeyCommands;
  SendCommand(ctx, Command::AlarmOn);
  ctx.pump.EnableKey(scan::F5, true);
}

void AlarmOffKeyHandler(Context& ctx) {
  Sound(ctx, 1500, 0);
  ++ctx.AlarmKeyCommands;
  SendCommand(ctx, Command::AlarmOff);
  ctx.pump.EnableKey(scan::F5, false);
}

void AttachAlarmKeys(Context& ctx) {
  ctx.pump.AttachKey(scan::F5, [&ctx] { AlarmOffKeyHandler(ctx); });
  ctx.pump.AttachKey(scan::F6, [&ctx] { AlarmOnKeyHandler(ctx); });
  ctx.pump.EnableKey(scan::F5, false);
  ctx.pump.EnableKey(scan::F6, false);
}

}  // namespace vtx
