// The figures of each work shift against the limits of a survey: the
// shift's time-weighted average, its 15-minute averages and how often they
// went over the short-term limit, the time at or above the ceiling and the
// excursion rule's counts, each with its verdict. Pure, like the figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/figures.h"

namespace vtx {

// Shifts start each day at StartMinute (minutes after midnight) and last
// Hours whole hours (1 to 24).
struct ShiftPattern {
  int StartMinute = 0;
  int Hours = 24;
};
// "HH:MM+H", or none when the text is not one.
std::optional<ShiftPattern> ParseShift(const std::string& text);
std::string ShiftText(const ShiftPattern& shift);

// A named set of limits for mercury vapour, in mg/m3.
enum class Standard { Acgih, Niosh, CalOsha };
struct StandardLimits {
  const char* Name;    // as given on the command line
  const char* Source;  // where the limits come from, for the report
  std::optional<double> Twa, Stel, Ceiling;
  int Hours;  // the time the TWA limit averages over
};
std::optional<Standard> ParseStandard(const std::string& name);
const StandardLimits& LimitsOf(Standard standard);

struct SurveyLimits {
  std::optional<double> Twa, Stel, Ceiling;  // in the data's unit
  std::optional<ShiftPattern> Shift;         // as given; none: the calendar day
  std::optional<Standard> Named;
  ShiftPattern ShiftInForce() const { return Shift.value_or(ShiftPattern{}); }
};

enum class Verdict { NotApplicable, Pass, Fail };
const char* VerdictText(Verdict verdict);  // "n/a", "pass", "fail"

struct ShiftFigures {
  std::int64_t Start = 0, End = 0;  // seconds of the time line
  double SampledMinutes = 0;
  double TwaShift = 0;
  std::optional<double> Max15MinAverage;
  std::optional<int> StelExcursions;             // with a STEL limit
  std::optional<double> StelShortestGapMinutes;  // with two excursions or more
  std::optional<double> Peak;                    // none without a reading in the shift
  std::int64_t PeakTime = 0;
  std::optional<double> MinutesAtOrAboveCeiling;  // with a ceiling
  std::optional<double> MinutesAtOrAbove3xTwa;    // with a TWA limit
  std::optional<int> ReadingsAtOrAbove5xTwa;      // with a TWA limit
  Verdict TwaVerdict = Verdict::NotApplicable, StelVerdict = Verdict::NotApplicable,
          CeilingVerdict = Verdict::NotApplicable, ExcursionVerdict = Verdict::NotApplicable;
};

// The shifts that hold at least one record's time, in time order. Each
// figure counts only the standing time that lies inside its shift.
std::vector<ShiftFigures> ComputeShifts(const Timeline& line, const SurveyLimits& limits);

}  // namespace vtx
