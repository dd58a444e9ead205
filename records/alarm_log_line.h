// A line of ALARM.LOG, the append-only record of alarm transitions, as the
// sampling run and the logger download write it.
#pragma once

#include <string>

namespace vtx {

constexpr const char* AlarmLogName = "ALARM.LOG";

// value field, units, "HH:MM:SS", two blanks, "MM/DD/YY", the event text,
// the level as a short number, units again; no line end.
std::string AlarmLogLine(const std::string& field, const std::string& units, const std::string& timeText,
                         const std::string& dateText, bool above, float level);

}  // namespace vtx
