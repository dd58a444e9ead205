/*
 * Turns one downloaded value into at most one alarm log line, stepping an alarm state that the
 * caller keeps from record to record.
 */
#include "logger/download_alarm.h"

#include "records/alarm_log_line.h"
#include "records/alarm_step.h"
#include "util/date_codec.h"

namespace vtx {

std::optional<std::string> CheckDownloadAlarm(DownloadAlarm& alarm, Level value, bool first, const LoggerRecord& record,
                                              const std::string& unitsText) {
  if (alarm.SetPoint == 0) return std::nullopt;
  auto line = [&](bool above) {
    return AlarmLogLine(record.ValueField, unitsText, FormatTime(record.Hour, record.Minute, record.Second),
                        FormatDate(record.Month, record.Day, record.Year), above, alarm.SetPoint);
  };
  const AlarmChange change = AlarmStep(alarm.InAlarm, value, alarm.SetPoint);
  // The first record of a download only ever starts an alarm.
  if (first && change.Fall) return std::nullopt;
  // Stored before either line is returned, because the caller reads InAlarm afterwards to tell a
  // rise from a fall.
  alarm.InAlarm = change.InAlarm;
  if (change.Rise) return line(true);
  if (change.Fall) return line(false);
  return std::nullopt;
}

}  // namespace vtx
