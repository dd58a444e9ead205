// The alarm log viewer: the usable lines of ALARM.LOG, paged like the table
// display, printed with P.
#pragma once

namespace vtx {

struct Context;

void ViewAlarmLog(Context& ctx);

}  // namespace vtx
