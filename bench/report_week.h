// The survey of a working week for the report's benchmark: seven data files
// of a day each at one reading a minute, with the shifts of 08:00+8 busier
// than the nights (one day over the TWA limit, one with a 15-minute
// excursion, one over the ceiling), and an info file of the details a
// survey gives. Written through the program's own codec.
#pragma once

#include <string>
#include <vector>

#include "platform/files/linux_files.h"
#include "records/data_record.h"
#include "util/date_codec.h"

namespace vtx::bench {

// The reading of minute m (0 to 1439) of day d (0 to 6), in mg/m3.
inline double WeekReading(int day, int minute) {
  const bool inShift = minute >= 8 * 60 && minute < 16 * 60;
  if (!inShift) return 0.002 + minute % 5 / 1000.0;
  const double base = day == 5 ? 0.032 : 0.012 + minute * 37 % 11 / 1000.0;
  if (day == 1 && minute >= 10 * 60 && minute < 10 * 60 + 20) return 0.08;
  if (day == 3 && minute >= 12 * 60 && minute < 12 * 60 + 2) return 0.13;
  return base;
}

inline constexpr const char* kWeekInfo =
    "# A survey of one worker over a week\n"
    "Worker = A. Smith\n"
    "Job = Chlor-alkali cell room operator\n"
    "Location = Cell room 2, north aisle\n"
    "Instrument = Mercury vapour analyser with data logger\n"
    "Serial = 726-04411\n"
    "Operator = J. Doe\n"
    "Project = Annual exposure survey\n"
    "Sample ID = W26-001 to W26-007\n"
    "Notes = Worn at the collar all shift; the analyser was zeroed at the start of each day and "
    "checked against the span gas at the end of it, with no drift beyond the tolerance the method allows\n"
    "Calibration before = 2026-06-22 07:40, zero 0.000, span 0.100 on the 0.100 standard\n"
    "Calibration after = 2026-06-28 16:20, zero 0.001, span 0.099 on the 0.100 standard\n";

// RUN.001 to RUN.007 and survey.txt in dir, or false when one could not be
// written. The file names go to names.
inline bool WriteReportWeek(const std::string& dir, std::vector<std::string>& names) {
  LinuxFiles files;
  names.clear();
  for (int day = 0; day < 7; ++day) {
    DataSet set(1440);
    const CalendarDate date = CivilFromDays(DaysFromCivil(2026, 6, 22) + day);
    for (int minute = 0; minute < 1440; ++minute)
      set.Records[static_cast<std::size_t>(minute + 1)] =
          RecordOf(Level(WeekReading(day, minute)), {date.Month, date.Day, date.Year}, {minute / 60, minute % 60, 0});
    set.Count = 1440;
    const std::string name = "RUN.00" + std::to_string(day + 1);
    if (files.ReplaceWhole(dir + "/" + name, EncodeRecords(set, set.Count)).Error) return false;
    names.push_back(name);
  }
  return !files.ReplaceWhole(dir + "/survey.txt", kWeekInfo).Error;
}

// The report's options for the week, before the file names.
inline std::vector<std::string> WeekReportOptions() {
  return {"--shift", "08:00+8", "--twa", ".025", "--stel", ".075", "--ceiling", ".1", "--info", "survey.txt"};
}

}  // namespace vtx::bench
