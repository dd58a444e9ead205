#pragma once
namespace vtx {
struct Context;
// Attaches F5 and F6 to the alarm routines, both disabled.
void AttachAlarmKeys(Context& ctx);
}  // namespace vtx
