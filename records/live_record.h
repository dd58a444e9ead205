// A reading or an alarm event as the live outlets are handed it: typed,
// made once where the reading is taken, and turned by each outlet into its
// own form (a line of the stream and an MQTT message both carry the one
// JSON object made here; the alarm command makes its variables itself).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/level.h"
#include "records/survey_point.h"
#include "util/date_codec.h"
#include "util/json_text.h"

namespace vtx {

// Where a reading was taken.
enum class LiveSource { Sample, Run, Download };

struct LiveReading {
  Level Value;        // a reading, or a status by its code
  CalendarDate Date;  // the reading's own date: a full year, or two digits (the logger's)
  ClockTime Time;     // and its time of day, local
  std::string Unit;   // "mg/m3", "ppm", as the instrument named it
  LiveSource Source = LiveSource::Sample;
  std::string File;  // the data file it went to; empty for none
  // The PC's zone at the reading (seconds ahead of UTC); none for the
  // logger's records, whose clock has no zone.
  std::optional<int> UtcOffsetSeconds{};
};


// The unit of a units text such as " mg/m3 ": its blanks left out.
std::string LiveUnit(const std::string& unitsText);

// "YYYY-MM-DDTHH:MM:SS" in local time, with the zone's offset after it
// ("+01:00") where one is given. A two-digit year (the logger's clock) is
// read from 1980 to 2079, as the export reads stored dates.
std::string LiveTime(const CalendarDate& date, const ClockTime& time,
                     std::optional<int> utcOffsetSeconds = std::nullopt);

// What the outlets are handed: a reading, an alarm's rise or fall at a
// reading, or a survey point, numbered within the run of the program.
struct LiveEvent {
  enum class Kind { Reading, AlarmRise, AlarmFall, Survey };
  Kind Type = Kind::Reading;
  std::int64_t Seq = 0;
  LiveReading Reading;   // a reading's, a rise's or a fall's
  float AlarmLevel = 0;  // the alarm level of a rise or a fall
  SurveyPoint Point{};   // a survey point's

  bool IsAlarm() const { return Type == Kind::AlarmRise || Type == Kind::AlarmFall; }
  // The unit the event's value is in.
  const std::string& Unit() const { return Type == Kind::Survey ? Point.Unit : Reading.Unit; }
};

// {"seq":..,"time":..,"source":..,"file":..,"value":..,"unit":..,"status":..,"note":..}
// with no line end: value null and status the code with its table note for
// a status, file null for none. An alarm rise or fall has "event" ("rise"
// or "fall") and "level" (the alarm level) after it. A survey point is
// {"seq":..,"survey":{"time":..,"value":..,"unit":..,"status":..,"location":..,
// "latitude":..,"longitude":..,"altitude_m":..,"horizontal_error_m":..,
// "fix":..,"source":..}}, its numbers in the survey file's digits and null
// where the file's field is empty.
std::string LiveEventJson(const LiveEvent& event);

// "rise" or "fall"; empty for a reading and a survey point.
std::string LiveEventName(LiveEvent::Kind kind);

// A number in thousandths, as the data file holds a reading: "0.060".
std::string LiveThousandths(double value);

// A status's note from the table, its blanks left out: "Low Battery".
std::string LiveStatusNote(Level status);

}  // namespace vtx
