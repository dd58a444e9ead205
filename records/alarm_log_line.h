// A line of ALARM.LOG, the append-only record of alarm transitions: as the
// sampling run and the logger download write it, and the rules by which the
// viewer and the export read the log back.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/date_codec.h"

namespace vtx {

constexpr const char* AlarmLogName = "ALARM.LOG";

// value field, units, "HH:MM:SS", two blanks, "MM/DD/YY", the event text,
// the level as a short number, units again; no line end.
std::string AlarmLogLine(const std::string& field, const std::string& units, const std::string& timeText,
                         const std::string& dateText, bool above, float level);


// The most lines the viewer holds. A longer log shows its newest lines: the
// latest alarms are the ones a user opens the viewer for.
constexpr int AlarmLogCapacity = 880;
constexpr int AlarmLogLineWidth = 74;

// The usable lines of the log's bytes, oldest first: empty lines and lines
// holding a form feed are left out, the others cut or padded to 74
// characters; at most the newest keep of them (an export keeps them all).
constexpr std::size_t AlarmLogLinesAll = static_cast<std::size_t>(-1);
std::vector<std::string> AlarmLogLines(std::string_view bytes,
                                       std::size_t keep = static_cast<std::size_t>(AlarmLogCapacity));

// The same lines gathered from the log's end towards its start, block by
// block, so that a log of any size costs no more than the lines kept: once
// the newest keep usable lines are held nothing before them is needed.
// Lines and line ends may be cut anywhere by the block edges.
class AlarmLogTail {
 public:
  explicit AlarmLogTail(std::size_t keep = static_cast<std::size_t>(AlarmLogCapacity)) : keep_(keep) {}
  // Takes the bytes that come just before all those taken so far; false
  // once keep lines are held, when earlier bytes can change nothing.
  bool TakeEarlier(std::string_view block);
  // The lines, oldest first, once the log has been taken back to its start
  // or until TakeEarlier said it had enough: what is still being gathered
  // then is the log's first line.
  std::vector<std::string> Finish();

 private:
  void Prepend(std::string_view piece);
  void EndLine();

  std::size_t keep_;
  std::deque<std::string> lines_;
  // The line being gathered, known from its end: nothing of it taken yet
  // (so a carriage return is its line end's), whether it holds a form feed,
  // and its first characters, at most a line's width of them.
  bool atLineEnd_ = true;
  bool formFeed_ = false;
  std::string head_;
};

// A line of the log read back by the layout AlarmLogLine gives it: value
// field (4), units (7), time (8), two blanks, date (8), the event text, then
// the level and the units. The views point into the line.
struct AlarmLogEntry {
  std::string_view Field;
  std::string_view Units;
  ClockTime Time;
  CalendarDate Date;  // as ParseDate reads the line's MM/DD/YY
  bool Above = false;
  std::string_view Rest;  // the level and the units after the event text
};
// nullopt for a line that has not that shape.
std::optional<AlarmLogEntry> ReadAlarmLogLine(std::string_view line);

}  // namespace vtx
