#include "logger/download_alarm.h"

#include "operate/alarm_log.h"
#include "util/date_codec.h"

namespace vtx {

std::optional<std::string> CheckDownloadAlarm(DownloadAlarm& alarm, float value, bool first,
                                              const LoggerRecord& record, const std::string& unitsText) {
  if (alarm.SetPoint == 0) return std::nullopt;
  auto line = [&](bool above) {
    return AlarmLogLine(record.ValueField, unitsText, FormatTime(record.Hour, record.Minute, record.Second),
                        FormatDate(record.Month, record.Day, record.Year), above, alarm.SetPoint);
  };
  std::optional<std::string> made;
  if (value >= alarm.SetPoint && value < 54) {
    if (!alarm.InAlarm) made = line(true);
    alarm.InAlarm = true;
  }
  if (!first && alarm.InAlarm && value < alarm.SetPoint) {
    made = line(false);
    alarm.InAlarm = false;
  }
  return made;
}

}  // namespace vtx
