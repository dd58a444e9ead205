// The alarm log viewer: the usable lines of ALARM.LOG, paged like the table
// display, printed with P.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/print_text.h"

namespace vtx {

struct Context;

// The most lines the viewer holds. A longer log shows its newest lines: the
// latest alarms are the ones a user opens the viewer for.
constexpr int AlarmLogCapacity = 880;
constexpr int AlarmLogLineWidth = 74;

// The usable lines of the log's bytes, oldest first: empty lines and lines
// holding a form feed are left out, the others cut or padded to 74
// characters; at most the newest keep of them (an export keeps them all).
constexpr std::size_t AlarmLogLinesAll = static_cast<std::size_t>(-1);
std::vector<std::string> AlarmLogLines(std::string_view bytes,
                                       std::size_t keep = static_cast<std::size_t>(AlarmLogCapacity));

// How the viewer prints its lines: the line count, line n, an empty heading
// and the name the page headers carry.
using TextPrinter = std::function<void(Context&, int, const PrintLine&, const std::string&, const std::string&)>;

void ViewAlarmLog(Context& ctx);
void ViewAlarmLog(Context& ctx, const TextPrinter& print);

}  // namespace vtx
