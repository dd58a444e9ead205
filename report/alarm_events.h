// The alarm events of ALARM.LOG, by the log's own line rules, with the
// moment each happened on the report's time line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtx {

struct AlarmEvent {
  std::int64_t Time = 0;  // the line's date and time, the second made even as a data record holds it
  std::string Line;       // the line as the viewer shows it, without its trailing blanks
};

struct AlarmEvents {
  std::vector<AlarmEvent> Events;  // oldest first, as the log holds them
  int OtherLines = 0;              // usable lines that are no alarm line
};

// Every alarm line of the log's bytes.
AlarmEvents ReadAlarmEvents(std::string_view bytes);

// The events from first to end, both included.
std::vector<AlarmEvent> EventsInSpan(const AlarmEvents& log, std::int64_t first, std::int64_t end);

}  // namespace vtx
