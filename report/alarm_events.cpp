/*
 * Turns the alarm log's bytes into events with a time in seconds and picks those within a span;
 * the times come from StoredSeconds, so they compare directly with those of the report's records.
 */
#include "report/alarm_events.h"

#include "records/alarm_log_line.h"
#include "report/figures.h"
#include "util/date_codec.h"

namespace vtx {

AlarmEvents ReadAlarmEvents(std::string_view bytes) {
  AlarmEvents log;
  for (const std::string& line : AlarmLogLines(bytes, AlarmLogLinesAll)) {
    const std::optional<AlarmLogEntry> entry = ReadAlarmLogLine(line);
    if (!entry) {
      ++log.OtherLines;
      continue;
    }
    // Seconds made even, as a data record holds them.
    ClockTime time = entry->Time;
    // An odd second goes down, 13 to 12.
    time.Second -= time.Second % 2;
    AlarmEvent e;
    e.Time = StoredSeconds(entry->Date, time);
    e.Line = line.substr(0, line.find_last_not_of(' ') + 1);
    log.Events.push_back(std::move(e));
  }
  return log;
}

// Tests each event without stopping early, so the result does not depend on the log being in time
// order.
std::vector<AlarmEvent> EventsInSpan(const AlarmEvents& log, std::int64_t first, std::int64_t end) {
  std::vector<AlarmEvent> in;
  for (const AlarmEvent& e : log.Events)
    if (e.Time >= first && e.Time <= end) in.push_back(e);
  return in;
}

}  // namespace vtx
