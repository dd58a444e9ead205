// The alarm check of a sampling run: instrument alarm, tone and alarm log.
#pragma once

#include <string>

#include "operate/run_state.h"

namespace vtx {

struct Context;

// The tone of one whole sample interval, in clock ticks (at most 65535).
double AlarmToneTicks(int sampleInterval);

// Compares one reading (a value or a status code) with the alarm level and
// acts on a crossing; a log line carries the reading's field and its
// reception time and date.
void CheckAlarm(Context& ctx, const RunSettings& settings, RunState& run, const Reading& reading);

// Appends one line to ALARM.LOG; a failure goes to the error handler.
void AppendAlarmLogLine(Context& ctx, const std::string& line);

}  // namespace vtx
