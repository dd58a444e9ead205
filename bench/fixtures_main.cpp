// The files the whole-program benchmark opens, written through the
// program's own codecs, so that what it measures is the program reading its
// own formats:
//   vtx_bench_fixtures data PATH COUNT    a data file of COUNT one-minute records
//   vtx_bench_fixtures table PATH COUNT   the table lines of that file as text
//                                         (the records the program loads), for less
//   vtx_bench_fixtures alarm PATH LINES   an ALARM.LOG of LINES alarm lines
//   vtx_bench_fixtures folder DIR FILES   FILES data files of one record each
//   vtx_bench_fixtures week DIR           the report's week: RUN.001 to RUN.007
//                                         and survey.txt
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "bench/report_week.h"
#include "platform/files/linux_files.h"
#include "records/alarm_log_line.h"
#include "records/data_record.h"
#include "records/summaries.h"
#include "util/date_codec.h"

namespace vtx {
namespace {

// Record n (from 0) of the benchmark's data: a reading a minute from
// 5 July 1996 00:00, values 0.005 to 0.094 in a saw-tooth.
DataRecord BenchRecord(long n) {
  const long day = n / 1440, minuteOfDay = n % 1440;
  const CalendarDate date = CivilFromDays(DaysFromCivil(1996, 7, 5) + day);
  const double value = (5 + (n * 37) % 90) / 1000.0;
  return RecordOf(Level(value), {date.Month, date.Day, date.Year},
                  {static_cast<int>(minuteOfDay / 60), static_cast<int>(minuteOfDay % 60), 0});
}

DataSet BenchSet(long count) {
  DataSet set(static_cast<int>(count));
  for (long n = 0; n < count; ++n) set.Records[static_cast<std::size_t>(n + 1)] = BenchRecord(n);
  set.Count = static_cast<int>(count);
  return set;
}

// The program's own file writes, less the syncs: a fixture is made again
// whenever it is lost, and a folder of 10,000 synced files would take the
// benchmark's time.
class FixtureFiles : public LinuxFiles {
 protected:
  bool Syncs() const override { return false; }
};

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FixtureFiles files;
  return !files.ReplaceWhole(path, bytes).Error;
}

bool WriteData(const std::string& path, long count) {
  const DataSet set = BenchSet(count);
  return WriteBytes(path, EncodeRecords(set, set.Count));
}

// What the table shows of the file: the first records up to what the Files
// menu loads, with the summaries of an interval of 0 (the question's
// default), one line each.
bool WriteTable(const std::string& path, long count) {
  const DataSet set = BenchSet(std::min<long>(count, FilesMenuCapacity));
  const SummaryTable summaries = ComputeSummaries(set, set.Count, 0);
  std::string text;
  for (int n = 1; n <= set.Count; ++n) text += FormatDataLine(n, set, summaries) + "\n";
  return WriteBytes(path, text);
}

// Alarm rises and falls a minute apart around a set-point of .050 mg/m3,
// as the sampling run appends them.
bool WriteAlarmLog(const std::string& path, long lines) {
  std::string text;
  char field[8];
  for (long n = 0; n < lines; ++n) {
    const DataRecord record = BenchRecord(n);
    const bool above = n % 2 == 0;
    const double level = above ? 0.050 + (n % 40) / 1000.0 : 0.049 - (n % 40) / 1000.0;
    std::snprintf(field, sizeof field, "%4.3f", level);
    const CalendarDate date = RecordDate(record);
    const ClockTime time = RecordTime(record);
    text += AlarmLogLine(std::string(field + 1), " mg/m3 ", FormatTime(time), FormatDate(date), above, 0.050f);
    text += "\r\n";
  }
  return WriteBytes(path, text);
}

// Data files S0000000.001 on, one record each, as a folder of many runs.
bool WriteFolder(const std::string& dir, long files) {
  const DataSet set = BenchSet(1);
  const std::string bytes = EncodeRecords(set, 1);
  char name[32];
  for (long n = 0; n < files; ++n) {
    std::snprintf(name, sizeof name, "/S%07ld.001", n);
    if (!WriteBytes(dir + name, bytes)) return false;
  }
  return true;
}

}  // namespace
}  // namespace vtx

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "week") {
    std::vector<std::string> names;
    if (vtx::bench::WriteReportWeek(argv[2], names)) return 0;
    std::cerr << "vtx_bench_fixtures: could not write the week in " << argv[2] << "\n";
    return 1;
  }
  if (argc != 4) {
    std::cerr << "usage: vtx_bench_fixtures data|table|alarm|folder PATH COUNT | week DIR\n";
    return 2;
  }
  const std::string what = argv[1], path = argv[2];
  char* end = nullptr;
  const long count = std::strtol(argv[3], &end, 10);
  if (*end != '\0' || count < 0) {
    std::cerr << "vtx_bench_fixtures: not a count: " << argv[3] << "\n";
    return 2;
  }
  bool ok = false;
  if (what == "data") ok = vtx::WriteData(path, count);
  else if (what == "table") ok = vtx::WriteTable(path, count);
  else if (what == "alarm") ok = vtx::WriteAlarmLog(path, count);
  else if (what == "folder") ok = vtx::WriteFolder(path, count);
  else {
    std::cerr << "vtx_bench_fixtures: no such fixture: " << what << "\n";
    return 2;
  }
  if (!ok) {
    std::cerr << "vtx_bench_fixtures: could not write " << path << "\n";
    return 1;
  }
  return 0;
}
