// Appending to ALARM.LOG, the append-only record of alarm transitions.
#pragma once

#include <string>

#include "platform/platform.h"
#include "records/alarm_log_line.h"

namespace vtx {

// Appends line and CR LF to ALARM.LOG in the current directory in one synced
// write (the file is created by the first line; a log whose name differs
// only in case is the log). The line lands whole or not
// at all. Returns 0 or the system's error number.
ErrorNumber AppendAlarmLog(Files& files, const std::string& line);

}  // namespace vtx
