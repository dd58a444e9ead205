// The display periods by their typed names, and the day offset of a reading
// from the start of its run.
#include "operate/run_state.h"

namespace vtx {

std::optional<DisplayPeriod> DisplayPeriodNamed(std::string_view text) {
  if (text == "HOUR") return DisplayPeriod::Hour;
  if (text == "DAY") return DisplayPeriod::Day;
  if (text == "WEEK") return DisplayPeriod::Week;
  if (text == "SURV") return DisplayPeriod::Survey;
  return std::nullopt;
}

int DayOffsetFrom(const RunState& run, const CalendarDate& date) {
  int offset = date.Day - run.StartDate.Day;
  return offset < 0 ? offset + run.DaysInStartMonth : offset;
}

}  // namespace vtx
