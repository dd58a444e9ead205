// Surveys for the report's tests: data files made record by record with
// the program's own codecs, and the figures worked out second by second
// from the definitions, not with the report's code: every second of the
// span holds the reading that stands for it, or nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/data_record.h"
#include "util/date_codec.h"

namespace vtx::test {

struct Moment {
  int Year = 2026, Month = 6, Day = 22, Hour = 0, Minute = 0, Second = 0;
};

// Moment plus whole minutes, by the calendar.
inline Moment After(Moment m, int minutes) {
  long total = m.Hour * 60 + m.Minute + minutes;
  long days = DaysFromCivil(m.Year, m.Month, m.Day) + total / 1440;
  total %= 1440;
  const CalendarDate d = CivilFromDays(days);
  return {d.Year, d.Month, d.Day, static_cast<int>(total / 60), static_cast<int>(total % 60), m.Second};
}

inline DataRecord RecordAt(double value, const Moment& m) {
  return RecordOf(Level(value), {m.Month, m.Day, m.Year}, {m.Hour, m.Minute, m.Second});
}

// The bytes of a data file holding the records in order.
inline std::string FileBytes(const std::vector<DataRecord>& records) {
  DataSet set(static_cast<int>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) set.Records[i + 1] = records[i];
  set.Count = static_cast<int>(records.size());
  return EncodeRecords(set, set.Count);
}

inline DataSet SetOf(const std::vector<DataRecord>& records) {
  DataSet set(static_cast<int>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) set.Records[i + 1] = records[i];
  set.Count = static_cast<int>(records.size());
  return set;
}

// One reading a minute from start, a value each.
inline std::vector<DataRecord> EveryMinute(const Moment& start, const std::vector<double>& values) {
  std::vector<DataRecord> records;
  for (std::size_t i = 0; i < values.size(); ++i)
    records.push_back(RecordAt(values[i], After(start, static_cast<int>(i))));
  return records;
}

// The figures by the second. Records: (second of the time line, value in
// thousandths, or none for a status); in time order; interval in seconds.
struct SecondRecord {
  long Time;
  std::optional<long> Thousandths;
};

struct SecondFigures {
  double SampledMinutes = 0;
  std::optional<double> TwaSampled, Twa8h, Max15;
};

inline SecondFigures FiguresBySecond(const std::vector<SecondRecord>& records, long interval) {
  const long first = records.front().Time;
  const long end = records.back().Time + interval;
  std::vector<std::optional<long>> second(static_cast<std::size_t>(end - first));
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].Thousandths) continue;
    const long until =
        i + 1 < records.size() ? std::min(records[i + 1].Time, records[i].Time + interval) : records[i].Time + interval;
    for (long s = records[i].Time; s < until; ++s) second[static_cast<std::size_t>(s - first)] = records[i].Thousandths;
  }
  auto windowSum = [&](long from, long length) {
    double sum = 0;
    for (long s = from; s < from + length && s < end; ++s)
      if (const auto& v = second[static_cast<std::size_t>(s - first)]) sum += static_cast<double>(*v);
    return sum;
  };
  SecondFigures f;
  long sampled = 0;
  double total = 0;
  for (const auto& v : second)
    if (v) {
      ++sampled;
      total += static_cast<double>(*v);
    }
  f.SampledMinutes = sampled / 60.0;
  if (sampled == 0) return f;
  f.TwaSampled = total / 1000.0 / static_cast<double>(sampled);
  for (const SecondRecord& r : records) {
    const double eight = windowSum(r.Time, 8 * 3600) / 1000.0 / (8 * 3600);
    if (!f.Twa8h || eight > *f.Twa8h) f.Twa8h = eight;
    if (r.Time + 900 <= end) {
      const double fifteen = windowSum(r.Time, 900) / 1000.0 / 900;
      if (!f.Max15 || fifteen > *f.Max15) f.Max15 = fifteen;
    }
  }
  return f;
}

}  // namespace vtx::test
