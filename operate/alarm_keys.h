// The alarm keys: F6 switches the instrument's alarm on, F5 off. Each
// command they send empties the receive buffer, whatever exchange the
// foreground is in; they count their commands (ctx.AlarmKeyCommands), so
// that an exchange can tell that its reply was discarded.
#pragma once

namespace vtx {

struct Context;

// Attaches F5 and F6 to the alarm routines, both disabled.
void AttachAlarmKeys(Context& ctx);
// F6: tone, alarm-on command, F5 enabled.
void AlarmOnKeyHandler(Context& ctx);
// F5: silence, alarm-off command, F5 disabled.
void AlarmOffKeyHandler(Context& ctx);

}  // namespace vtx
