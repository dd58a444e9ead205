// The alarm check of a sampling run: instrument alarm, tone and alarm log.
#pragma once

#include <string>

#include "operate/run_state.h"

namespace vtx {

struct Context;

// The tone of one whole sample interval, in clock ticks (at most 65535).
double AlarmToneTicks(int sampleInterval);

// Compares one decoded value with the alarm level and acts on a crossing.
void CheckAlarm(Context& ctx, const RunSettings& settings, RunState& run, float value,
                const std::string& valueField, const std::string& unitsText,
                const std::string& timeText, const std::string& dateText);

// Appends one line to ALARM.LOG; a failure goes to the error handler.
void AppendAlarmLogLine(Context& ctx, const std::string& line);

}  // namespace vtx
