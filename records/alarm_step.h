// The one alarm rule, shared by the sampling run and the logger download: a
// level at or above the alarm level raises the alarm, one below it ends it.
#pragma once

#include "records/level.h"

namespace vtx {

struct AlarmChange {
  bool Above = false;    // the level is at or above the alarm level
  bool Rise = false;     // the alarm starts here: a line "above" for the log
  bool Fall = false;     // the alarm ends here: a line "below" for the log
  bool InAlarm = false;  // the state after this level
};

// The next step of the alarm state from inAlarm for one level. A status
// other than the high limit neither raises nor ends an alarm.
AlarmChange AlarmStep(bool inAlarm, Level level, float alarmLevel);

}  // namespace vtx
