#include "report/alarm_events.h"

#include "records/alarm_log_line.h"
#include "report/figures.h"
#include "util/date_codec.h"

namespace vtx {

namespace {

// Where AlarmLogLine puts the pieces: value field (4), units (7), time
// (8), two blanks, date (8), the event text (21), the level.
constexpr std::size_t kTime = 11, kDate = 21, kEvent = 29;
constexpr std::string_view kAbove = "  above Alarm level: ", kBelow = "  below Alarm level: ";

bool IsDigitAt(std::string_view text, std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

bool IsTwoDigitTriple(std::string_view text, char separator) {
  return text.size() == 8 && IsDigitAt(text, 0) && IsDigitAt(text, 1) && text[2] == separator && IsDigitAt(text, 3) &&
         IsDigitAt(text, 4) && text[5] == separator && IsDigitAt(text, 6) && IsDigitAt(text, 7);
}

}  // namespace

AlarmEvents ReadAlarmEvents(std::string_view bytes) {
  AlarmEvents log;
  for (const std::string& line : AlarmLogLines(bytes, AlarmLogLinesAll)) {
    const std::string_view text = line;
    const std::string_view event = text.substr(kEvent, kAbove.size());
    if (!IsTwoDigitTriple(text.substr(kTime, 8), ':') || text.substr(kTime + 8, 2) != "  " ||
        !IsTwoDigitTriple(text.substr(kDate, 8), '/') || (event != kAbove && event != kBelow)) {
      ++log.OtherLines;
      continue;
    }
    ClockTime time = ParseTime(text.substr(kTime, 8));
    time.Second -= time.Second % 2;
    AlarmEvent e;
    e.Time = StoredSeconds(ParseDate(text.substr(kDate, 8)), time);
    e.Line = line.substr(0, line.find_last_not_of(' ') + 1);
    log.Events.push_back(std::move(e));
  }
  return log;
}

std::vector<AlarmEvent> EventsInSpan(const AlarmEvents& log, std::int64_t first, std::int64_t end) {
  std::vector<AlarmEvent> in;
  for (const AlarmEvent& e : log.Events)
    if (e.Time >= first && e.Time <= end) in.push_back(e);
  return in;
}

}  // namespace vtx
