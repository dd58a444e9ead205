// The exposure figures of a survey: the stored records of its data files on
// one time line, in the data's own time (each record's stored date and
// time), and what they mean against a limit. Pure: nothing here reads a
// file.
//
// The rules: each reading stands for the time until the next record, but
// for at most the sample interval (the median spacing of consecutive
// records); the last reading stands for one interval. A status record, and
// any time beyond one interval after a reading, is unsampled time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/data_record.h"
#include "records/level.h"
#include "util/date_codec.h"

namespace vtx {

// A stored date carries only a certain two-digit year (the logger keeps
// two digits, the packed year ends at 2027): it is read as 1980 to 2079.
int ReportYear(const CalendarDate& stored);

// Seconds since 1970-01-01 00:00:00 of a stored date and time, as local
// time with no zone: the time line the figures are worked on.
std::int64_t StoredSeconds(const CalendarDate& date, const ClockTime& time);
// "YYYY-MM-DDTHH:MM:SS" of such a second.
std::string IsoTime(std::int64_t seconds);

struct TimedRecord {
  std::int64_t Time = 0;  // StoredSeconds of the record's date and time
  DataRecord Stored;      // as the file holds it
  int Sequence = 0;       // its place among the records of all sets, as given
  Level Value;            // the reading or status it holds
  // The record's value in thousandths (0 to 65535), exact.
  std::int64_t Thousandths() const { return static_cast<std::uint16_t>(Stored.Value); }
};

// Two records of the same moment that hold different readings: the
// survey cannot say which is true.
struct RecordConflict {
  std::int64_t Time = 0;
  int FirstSet = 0, SecondSet = 0;        // indexes of the sets, as given
  int FirstRecord = 0, SecondRecord = 0;  // record numbers in their sets, from 1
  DataRecord First, Second;
};

struct Timeline {
  std::vector<TimedRecord> Records;        // in time order, one record to a moment
  std::int64_t Interval = 0;               // seconds; 0 with fewer than two records
  int DuplicatesDropped = 0;               // records that repeated another of the same moment and reading
  std::optional<RecordConflict> Conflict;  // with one, the line is not to be reported
  std::int64_t First() const { return Records.empty() ? 0 : Records.front().Time; }
  std::int64_t Last() const { return Records.empty() ? 0 : Records.back().Time; }
  // The end of the span: the last record and the one interval it stands for.
  std::int64_t End() const { return Last() + Interval; }
};

// The record number (from 1) of the first record of the set whose stored
// date or time the calendar does not have (month 13, 31 February, hour 25,
// minute 61), the year read as ReportYear reads it; 0 when there is none.
int FirstImpossibleRecord(const DataSet& set);

// The records of the sets on one time line. The sets are taken in the
// order given, and the records sorted by their stored time, so that files
// named out of order still make one survey in the data's own time. A record
// of the same moment and the same reading as one before it (the same file
// named twice, downloads that overlap) is the same reading: it is kept once
// and counted in DuplicatesDropped. A record of the same moment and another
// reading is a conflict; the first one in time order is given.
Timeline MakeTimeline(const std::vector<DataSet>& sets);

// The time each record stands for, in seconds, by the rules above: 0 for a
// status record.
std::vector<std::int64_t> SampledSeconds(const Timeline& line);

struct ExposureFigures {
  int Readings = 0;
  int StatusReadings = 0;
  int HighLimitReadings = 0;  // status 53: the reading ran off the top of the range
  std::int64_t IntervalSeconds = 0;
  double SampledMinutes = 0;
  double UnsampledMinutes = 0;            // the span less the sampled time
  std::optional<double> TwaSampled;       // none without sampled time
  std::optional<double> Twa8h;            // none without sampled time
  std::optional<double> Max15MinAverage;  // none when no 15-minute window lies in the span
  std::optional<double> Peak;             // none without a reading
  std::int64_t PeakTime = 0;
  std::optional<double> Limit;
  std::optional<double> MinutesAboveLimit;  // with a limit only
};

// The figures of a time line; limit in the data's unit, or none.
//   twa_sampled: sum of value x time / sampled time.
//   twa_8h: sum of value x time over an 8-hour window, unsampled time as
//     zero, / 480 min: the highest of the windows that start at a record
//     (over a span of 8 hours or less the first window holds it all).
//   max_15min_average: the highest such average over a 15-minute window
//     that starts at a record and lies wholly inside the span.
//   minutes_above_limit: the time of readings at or above the limit by the
//     alarm check's rule, compared as the instrument's single precision
//     holds them; a high-limit status stands above any limit, so it counts
//     for the time a reading there would stand for.
ExposureFigures ComputeFigures(const Timeline& line, std::optional<double> limit);

}  // namespace vtx
