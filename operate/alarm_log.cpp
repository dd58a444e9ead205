#include "operate/alarm_log.h"

#include "platform/files/file_primitives.h"

namespace vtx {

ErrorNumber AppendAlarmLog(Files& files, const std::string& line) {
  // The log is one file whatever the case of its name: lines go to the file
  // the viewer reads, and a new log is ALARM.LOG.
  std::string name = FindFileName(files, AlarmLogName);
  if (name.empty()) name = AlarmLogName;
  return files.AppendLine(name, line + "\r\n");
}

}  // namespace vtx
