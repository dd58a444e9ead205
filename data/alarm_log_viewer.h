// The alarm log viewer: the usable lines of ALARM.LOG, paged like the table
// display, printed with P.
#pragma once

#include <functional>
#include <string>

#include "print/print_text.h"
#include "records/alarm_log_line.h"

namespace vtx {

struct Context;

// How the viewer prints its lines: the line count, line n, an empty heading
// and the name the page headers carry.
using TextPrinter = std::function<void(Context&, int, const PrintLine&, const std::string&, const std::string&)>;

void ViewAlarmLog(Context& ctx);
void ViewAlarmLog(Context& ctx, const TextPrinter& print);

}  // namespace vtx
