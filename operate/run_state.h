// The settings and the state of one automatic sampling run, shared by the
// run, its live graph and its alarm check.
#pragma once

#include <string>

#include "data/reading_codec.h"

namespace vtx {

struct RunSettings {
  std::string BaseName;
  int SampleInterval = 15;       // minutes, 1..60
  int SummaryInterval = 0;       // minutes, 0..60; 0 = continuous
  std::string DisplayPeriod = "HOUR";  // HOUR, DAY, WEEK or SURV
  float AlarmLevel = 0;          // instrument units, 0..50
  bool AlarmChecking = false;    // on when a level other than 0 was given
  std::string UnitsText = " mg/m3 ";
};

struct RunState {
  RunState() : Data(1500) {}
  DataSet Data;                  // the current data file's readings
  int Count() const { return Data.Count; }
  int FileNumber = 1;
  std::string FileName;
  float NominalTime = 0;         // seconds since midnight the latest reading was due
  std::string StartDateText;     // "MM-DD-YYYY" when the run started
  int StartDay = 1;
  int DaysInStartMonth = 31;
  std::string ReceptionDateText, ReceptionTimeText;
  int SampleMonth = 0, SampleDay = 0, SampleYear = 0, SampleHour = 0, SampleMinute = 0, SampleSecond = 0;
  int DayOffset = 0;
  std::string ValueField;
  float Value = 0;
  int SummaryCount = 0;
  float SummarySum = 0;
  float Minimum = 0, Maximum = 0, Mean = 0;
  bool SummaryMark = false;
  bool AlarmState = false;
  bool Redraw = true;
  bool Halt = false;
  std::string HeaderText;
};

}  // namespace vtx
