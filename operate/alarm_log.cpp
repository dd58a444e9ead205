#include "operate/alarm_log.h"

#include "util/file_primitives.h"
#include "util/number_format.h"

namespace vtx {

std::string AlarmLogLine(const std::string& field, const std::string& units, const std::string& timeText,
                         const std::string& dateText, bool above, float level) {
  std::string line = field + units + timeText + "  " + dateText;
  line += above ? "  above Alarm level: " : "  below Alarm level: ";
  line += ShortNumberText(level);
  line += units;
  return line;
}

int AppendAlarmLog(Files& files, const std::string& line) {
  // The log is one file whatever the case of its name: lines go to the file
  // the viewer reads, and a new log is ALARM.LOG.
  std::string name = FindFileName(files, AlarmLogName);
  if (name.empty()) name = AlarmLogName;
  return files.AppendLine(name, line + "\r\n");
}

}  // namespace vtx
