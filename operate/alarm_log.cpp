#include "operate/alarm_log.h"

namespace vtx {

int AppendAlarmLog(Files& files, const std::string& line) {
  return files.AppendLine(AlarmLogName, line + "\r\n");
}

}  // namespace vtx
