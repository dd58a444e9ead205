// A reading or an alarm event as the live outlets tell it: one JSON object
// for a line of the stream and an MQTT message, and the variables of the
// alarm command. Made once from the typed reading where it is taken; the
// outlets only carry the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/level.h"
#include "util/date_codec.h"
#include "util/json_text.h"

namespace vtx {

// Where a reading was taken.
enum class LiveSource { Sample, Run, Download };

struct LiveReading {
  Level Value;          // a reading, or a status by its code
  CalendarDate Date;    // the reading's own date: a full year, or two digits (the logger's)
  ClockTime Time;       // and its time of day, local
  std::string Unit;     // "mg/m3", "ppm", as the instrument named it
  LiveSource Source = LiveSource::Sample;
  std::string File;     // the data file it went to; empty for none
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

// {"seq":..,"time":..,"source":..,"file":..,"value":..,"unit":..,"status":..,"note":..}
// with no line end: value null and status the code with its table note for
// a status, file null for none.
std::string LiveReadingJson(const LiveReading& reading, std::int64_t seq);

// The same object for an alarm rise or fall, with "event" ("rise" or
// "fall") and "level" (the alarm level) after it.
std::string LiveAlarmJson(const LiveReading& reading, bool rise, float alarmLevel, std::int64_t seq);

// The alarm command's environment: VTX_EVENT, VTX_VALUE (the reading, or
// for a status its note), VTX_UNIT, VTX_TIME, VTX_LEVEL (in the reading's
// digits, so that the two compare as texts), VTX_FILE.
std::vector<std::pair<std::string, std::string>> AlarmCommandVariables(const LiveReading& reading, bool rise,
                                                                       float alarmLevel);

}  // namespace vtx
