// A survey's points against an action level: grouped by location in the
// order the locations first come, each with its readings, the highest, the
// mean and the verdict, as the report's table and its JSON give them.
// Nothing here touches a file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/survey_point.h"

namespace vtx {

// How one point stands against the action level, as its dot is coloured:
// a reading below it, at or above it (a high-limit status too: the reading
// ran off the top of the range, so it is above any level), or another
// status, which says nothing about the air.
enum class PointStanding { Below, AtOrAbove, Status };
PointStanding StandingOf(const Level& value, double actionLevel);

// A location's verdict: "exceeds" when a reading stands at or above the
// level, "below" when every reading stands below it, "no reading" when the
// location has statuses alone.
enum class SurveyVerdict { Exceeds, Below, NoReading };
std::string_view SurveyVerdictName(SurveyVerdict verdict);

struct SurveyLocation {
  std::string Name;
  std::vector<std::size_t> Points;  // indices into the survey's points, in the file's order
  int Readings = 0, Statuses = 0;
  std::optional<double> Highest, Mean;  // of the readings alone
  SurveyVerdict Verdict = SurveyVerdict::NoReading;
};

struct SurveySummary {
  double ActionLevel = 0;
  std::string Unit;
  std::vector<SurveyLocation> Locations;
  std::size_t PointsWithoutFix = 0;
};

// The units the points are in, each once, in the order they first come.
std::vector<std::string> SurveyUnits(const std::vector<SurveyPoint>& points);

// The points (all in one unit) by location against the level.
SurveySummary SummariseSurvey(const std::vector<SurveyPoint>& points, double actionLevel);

// What a point shows in place of a value: its reading to thousandths, or
// its status's note ("Low Battery").
std::string SurveyPointText(const SurveyPoint& point);

// The summary as one JSON object, without a line end:
//   {"survey":NAME,"action_level":L,"unit":U,"points":N,
//    "locations":[{"location":..,"readings":[{"time":..,"value":..,
//    "status":..,"note":..,"fix":..}],"reading_count":..,"status_count":..,
//    "highest":..,"mean":..,"verdict":..}],"points_without_fix":N}
std::string SurveySummaryJson(const std::string& surveyName, const std::vector<SurveyPoint>& points,
                              const SurveySummary& summary);

}  // namespace vtx
