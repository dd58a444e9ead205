// The lines of ALARM.LOG, the append-only record of alarm transitions.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vtx {

constexpr const char* AlarmLogName = "ALARM.LOG";

// value field, units, "HH:MM:SS", two blanks, "MM/DD/YY", the event text,
// the level as a short number, units again; no line end.
std::string AlarmLogLine(const std::string& field, const std::string& units, const std::string& timeText,
                         const std::string& dateText, bool above, float level);

// Appends line and CR LF to ALARM.LOG in the current directory in one synced
// write (the file is created by the first line; a log whose name differs
// only in case is the log). The line lands whole or not
// at all. Returns 0 or the system's error number.
int AppendAlarmLog(Files& files, const std::string& line);

}  // namespace vtx
