// The settings and the state of one automatic sampling run, shared by the
// run, its live graph and its alarm check, and the one reading that travels
// from the reply to the file, the alarm check and the graph.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/data_record.h"
#include "records/display_period.h"
#include "records/reading.h"

namespace vtx {

// The period an answer names: "HOUR", "DAY", "WEEK" or "SURV" exactly (the
// run trims and upper-cases what was typed); nullopt for any other text.
std::optional<DisplayPeriod> DisplayPeriodNamed(std::string_view text);

struct RunSettings {
  std::string BaseName;
  int SampleInterval = 15;  // minutes, 1..60
  int SummaryInterval = 0;  // minutes, 0..60; 0 = continuous
  DisplayPeriod Period = DisplayPeriod::Hour;
  float AlarmLevel = 0;        // instrument units, 0..50
  bool AlarmChecking = false;  // on when a level other than 0 was given
  std::string UnitsText = " mg/m3 ";
};

struct RunState {
  RunState() : Data(SampleRunCapacity) {}
  DataSet Data;  // the current data file's readings
  int Count() const { return Data.Count; }
  int FileNumber = 1;
  std::string FileName;
  float NominalTime = 0;   // seconds since midnight the latest reading was due
  CalendarDate StartDate;  // by the PC clock when the run started
  int DaysInStartMonth = 31;
  Reading Latest;     // the latest reading stored
  int DayOffset = 0;  // of the latest reading: its day - the start day, within the start month
  // The latest value as the summary and the graph use it: the reading, or
  // for a status the last plotted level standing in for it. 0 before the
  // first reading.
  float Level = 0;
  int SummaryCount = 0;
  float SummarySum = 0;
  float Minimum = 0, Maximum = 0, Mean = 0;
  bool SummaryMark = false;
  bool AlarmState = false;
  bool Redraw = true;
  bool Halt = false;
  std::string HeaderText;
};

// Days from the run's start day to day, taken back into the start month's
// length when day falls in the next month.
int DayOffsetFrom(const RunState& run, const CalendarDate& date);

}  // namespace vtx
