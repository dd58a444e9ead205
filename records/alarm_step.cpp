#include "records/alarm_step.h"

namespace vtx {

AlarmChange AlarmStep(bool inAlarm, Level level, float alarmLevel) {
  AlarmChange change;
  const double v = level.Value();
  change.Above = v >= alarmLevel && level.CountsForAlarm();
  change.Rise = change.Above && !inAlarm;
  // A level that is above is never below: the two checks run one after the
  // other on the state the first one left.
  const bool inAfterRise = inAlarm || change.Above;
  change.Fall = inAfterRise && v < alarmLevel;
  change.InAlarm = inAfterRise && !change.Fall;
  return change;
}

}  // namespace vtx
