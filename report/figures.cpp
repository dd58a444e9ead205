// The figures are worked in whole numbers: times in seconds (the stored
// times are even seconds), exposure in thousandths x seconds, so a figure
// is one division of exact sums.
#include "report/figures.h"

#include <algorithm>
#include <cstdio>

#include "records/alarm_step.h"

namespace vtx {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kEightHours = 8 * 3600;
constexpr std::int64_t kFifteenMinutes = 15 * 60;

std::int64_t MedianSpacing(const std::vector<TimedRecord>& records) {
  if (records.size() < 2) return 0;
  std::vector<std::int64_t> spacings;
  spacings.reserve(records.size() - 1);
  for (std::size_t i = 1; i < records.size(); ++i) spacings.push_back(records[i].Time - records[i - 1].Time);
  std::sort(spacings.begin(), spacings.end());
  const std::size_t middle = spacings.size() / 2;
  if (spacings.size() % 2 == 1) return spacings[middle];
  return (spacings[middle - 1] + spacings[middle]) / 2;
}

// The time each record would stand for as a reading.
std::vector<std::int64_t> StandingSeconds(const Timeline& line) {
  const auto& r = line.Records;
  std::vector<std::int64_t> seconds(r.size(), 0);
  for (std::size_t i = 0; i < r.size(); ++i)
    seconds[i] = i + 1 < r.size() ? std::min(r[i + 1].Time - r[i].Time, line.Interval) : line.Interval;
  return seconds;
}

// The exposure (thousandths x seconds) from the start of the span up to a
// moment: the readings are pieces of constant value that do not overlap,
// each from its record's time for the time it stands for.
class Exposure {
 public:
  Exposure(const Timeline& line, const std::vector<std::int64_t>& sampled) : line_(line), sampled_(sampled) {
    before_.reserve(sampled.size() + 1);
    before_.push_back(0);
    for (std::size_t i = 0; i < sampled.size(); ++i)
      before_.push_back(before_.back() + line.Records[i].Thousandths() * sampled[i]);
  }
  std::int64_t Total() const { return before_.back(); }
  std::int64_t UpTo(std::int64_t moment) const {
    const auto& r = line_.Records;
    // The last piece that starts at or before the moment; those before it
    // have ended by then.
    const auto after = std::upper_bound(r.begin(), r.end(), moment,
                                        [](std::int64_t m, const TimedRecord& rec) { return m < rec.Time; });
    if (after == r.begin()) return 0;
    const std::size_t k = static_cast<std::size_t>(after - r.begin()) - 1;
    const std::int64_t into = std::clamp<std::int64_t>(moment - r[k].Time, 0, sampled_[k]);
    return before_[k] + r[k].Thousandths() * into;
  }
  // The highest exposure of a window of that length that starts at a
  // record; with whole, only windows that end inside the span.
  std::optional<std::int64_t> HighestWindow(std::int64_t length, bool whole) const {
    std::optional<std::int64_t> best;
    for (const TimedRecord& rec : line_.Records) {
      if (whole && rec.Time + length > line_.End()) break;
      const std::int64_t e = UpTo(rec.Time + length) - UpTo(rec.Time);
      if (!best || e > *best) best = e;
    }
    return best;
  }

 private:
  const Timeline& line_;
  const std::vector<std::int64_t>& sampled_;
  std::vector<std::int64_t> before_;  // exposure of the pieces before piece i
};

}  // namespace

int ReportYear(const CalendarDate& stored) {
  const int twoDigits = ((stored.Year % 100) + 100) % 100;
  return twoDigits >= 80 ? 1900 + twoDigits : 2000 + twoDigits;
}

std::int64_t StoredSeconds(const CalendarDate& date, const ClockTime& time) {
  return DaysFromCivil(ReportYear(date), date.Month, date.Day) * kDay + time.Hour * 3600 + time.Minute * 60 +
         time.Second;
}

std::string IsoTime(std::int64_t seconds) {
  const std::int64_t days = seconds >= 0 ? seconds / kDay : (seconds - kDay + 1) / kDay;
  const std::int64_t inDay = seconds - days * kDay;
  const CalendarDate date = CivilFromDays(static_cast<long>(days));
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.Year, date.Month, date.Day,
                static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
  return text;
}

int FirstImpossibleRecord(const DataSet& set) {
  for (int n = 1; n <= set.Count; ++n) {
    const DataRecord& stored = set.Records[static_cast<std::size_t>(n)];
    const CalendarDate date = RecordDate(stored);
    if (!DateExists(ReportYear(date), date.Month, date.Day) || !TimeExists(RecordTime(stored))) return n;
  }
  return 0;
}

Timeline MakeTimeline(const std::vector<DataSet>& sets) {
  Timeline line;
  std::vector<int> starts;  // the Sequence of each set's first record
  std::size_t total = 0;
  for (const DataSet& set : sets) total += static_cast<std::size_t>(std::max(set.Count, 0));
  line.Records.reserve(total);
  int sequence = 0;
  for (const DataSet& set : sets) {
    starts.push_back(sequence);
    for (int n = 1; n <= set.Count; ++n) {
      const DataRecord& stored = set.Records[static_cast<std::size_t>(n)];
      TimedRecord rec;
      rec.Stored = stored;
      rec.Sequence = sequence++;
      rec.Value = StoredLevel(stored);
      rec.Time = StoredSeconds(RecordDate(stored), RecordTime(stored));
      line.Records.push_back(rec);
    }
  }
  // In place, with the order given as the tie-break: a stable sort would
  // take a second copy of every record.
  std::sort(line.Records.begin(), line.Records.end(), [](const TimedRecord& a, const TimedRecord& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.Sequence < b.Sequence;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < line.Records.size(); ++i) {
    const TimedRecord& rec = line.Records[i];
    if (kept > 0 && line.Records[kept - 1].Time == rec.Time) {
      const TimedRecord& before = line.Records[kept - 1];
      if (before.Stored.Value == rec.Stored.Value) {
        ++line.DuplicatesDropped;
        continue;
      }
      if (!line.Conflict) {
        auto place = [&](int seq, int& set, int& record) {
          set = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), seq) - starts.begin()) - 1;
          record = seq - starts[static_cast<std::size_t>(set)] + 1;
        };
        RecordConflict c;
        c.Time = rec.Time;
        place(before.Sequence, c.FirstSet, c.FirstRecord);
        place(rec.Sequence, c.SecondSet, c.SecondRecord);
        c.First = before.Stored;
        c.Second = rec.Stored;
        line.Conflict = c;
      }
      continue;
    }
    line.Records[kept++] = rec;
  }
  line.Records.resize(kept);
  line.Interval = MedianSpacing(line.Records);
  return line;
}

std::vector<std::int64_t> SampledSeconds(const Timeline& line) {
  std::vector<std::int64_t> seconds = StandingSeconds(line);
  for (std::size_t i = 0; i < seconds.size(); ++i)
    if (line.Records[i].Value.IsStatus()) seconds[i] = 0;
  return seconds;
}

ExposureFigures ComputeFigures(const Timeline& line, std::optional<double> limit) {
  ExposureFigures f;
  f.IntervalSeconds = line.Interval;
  f.Limit = limit;
  const std::vector<std::int64_t> standing = StandingSeconds(line);
  const std::vector<std::int64_t> sampled = SampledSeconds(line);
  std::int64_t sampledSeconds = 0, aboveSeconds = 0;
  for (std::size_t i = 0; i < line.Records.size(); ++i) {
    const TimedRecord& rec = line.Records[i];
    if (rec.Value.IsStatus()) {
      ++f.StatusReadings;
      if (rec.Value.Is(Status::HighLimit)) ++f.HighLimitReadings;
    } else {
      ++f.Readings;
      sampledSeconds += sampled[i];
      if (!f.Peak || rec.Value.Value() > *f.Peak) {
        f.Peak = rec.Value.Value();
        f.PeakTime = rec.Time;
      }
    }
    // The alarm check's comparison, on the value as the instrument held it.
    if (limit && AlarmStep(false, Level(static_cast<float>(rec.Value.Value())), static_cast<float>(*limit)).Above)
      aboveSeconds += standing[i];
  }
  f.SampledMinutes = static_cast<double>(sampledSeconds) / 60.0;
  f.UnsampledMinutes = static_cast<double>(line.End() - line.First() - sampledSeconds) / 60.0;
  if (limit) f.MinutesAboveLimit = static_cast<double>(aboveSeconds) / 60.0;
  if (sampledSeconds == 0) return f;

  const Exposure exposure(line, sampled);
  f.TwaSampled = static_cast<double>(exposure.Total()) / 1000.0 / static_cast<double>(sampledSeconds);
  if (const auto e = exposure.HighestWindow(kEightHours, false))
    f.Twa8h = static_cast<double>(*e) / 1000.0 / static_cast<double>(kEightHours);
  if (const auto e = exposure.HighestWindow(kFifteenMinutes, true))
    f.Max15MinAverage = static_cast<double>(*e) / 1000.0 / static_cast<double>(kFifteenMinutes);
  return f;
}

}  // namespace vtx
