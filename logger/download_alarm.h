// The alarm check of a logger download: each downloaded value against the
// logger's own set-point. It only writes the alarm log; no tone sounds and
// no command goes to the instrument. The alarm state runs on across the data
// sets of one download.
#pragma once

#include <optional>
#include <string>

#include "logger/logger_record.h"
#include "records/level.h"

namespace vtx {

struct DownloadAlarm {
  float SetPoint = 0;  // in instrument units; 0 means no alarm checking
  bool InAlarm = false;
};

// The alarm log line that the value makes, if it crosses the set-point, and
// the new alarm state. The high-limit status counts as above; the other
// statuses count neither way. Only a later record can end an alarm.
std::optional<std::string> CheckDownloadAlarm(DownloadAlarm& alarm, Level value, bool first, const LoggerRecord& record,
                                              const std::string& unitsText);

}  // namespace vtx
