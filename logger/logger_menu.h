// The "Data Logger Menu" of "Program/Read Data Logger": downloading the
// logger's data sets and programming the logger for a new recording.
#pragma once

namespace vtx {

struct Context;

void LoggerMenu(Context& ctx);

}  // namespace vtx
