#include "records/alarm_log_line.h"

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

}  // namespace vtx
