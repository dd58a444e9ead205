/*
 * Sorts a survey's points into locations, judges each location against the action level and puts
 * the outcome into words and JSON. SummariseSurvey goes over the data twice: it first files each
 * point's index under its location, then works out each location's figures, with StandingOf
 * judging every point. Because a summary holds indices and not points, SurveySummaryJson must be
 * given the same points in the same order. The functions share no state.
 */
#include "report/survey_points.h"

#include <algorithm>

#include "records/value_field.h"
#include "report/report_text.h"
#include "util/json_text.h"

namespace vtx {

namespace {

// Takes off spaces alone, not tabs or line ends; text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string OptionalFigure(const std::optional<double>& value) { return value ? FigureNumber(*value) : "null"; }

}  // namespace

PointStanding StandingOf(const Level& value, double actionLevel) {
  // Asked before the general status test, which would otherwise turn a high limit into a plain
  // status. A reading equal to the level counts as at or above it.
  if (value.Is(Status::HighLimit)) return PointStanding::AtOrAbove;
  if (value.IsStatus()) return PointStanding::Status;
  return value.Value() >= actionLevel ? PointStanding::AtOrAbove : PointStanding::Below;
}

std::string_view SurveyVerdictName(SurveyVerdict verdict) {
  switch (verdict) {
    case SurveyVerdict::Exceeds: return "exceeds";
    case SurveyVerdict::Below: return "below";
    case SurveyVerdict::NoReading: break;
  }
  return "no reading";
}

std::vector<std::string> SurveyUnits(const std::vector<SurveyPoint>& points) {
  std::vector<std::string> units;
  for (const SurveyPoint& p : points)
    if (std::find(units.begin(), units.end(), p.Unit) == units.end()) units.push_back(p.Unit);
  return units;
}

SurveySummary SummariseSurvey(const std::vector<SurveyPoint>& points, double actionLevel) {
  SurveySummary s;
  s.ActionLevel = actionLevel;
  if (!points.empty()) s.Unit = points.front().Unit;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const SurveyPoint& p = points[i];
    if (!p.Position) ++s.PointsWithoutFix;
    // Names are compared exactly, so a difference in case or spacing makes another location, and
    // points without a name form one of their own.
    auto at = std::find_if(s.Locations.begin(), s.Locations.end(),
                           [&](const SurveyLocation& l) { return l.Name == p.Location; });
    if (at == s.Locations.end()) {
      s.Locations.push_back({p.Location, {}, 0, 0, std::nullopt, std::nullopt, SurveyVerdict::NoReading});
      // push_back may have moved the vector's storage, so the iterator is taken afresh.
      at = s.Locations.end() - 1;
    }
    at->Points.push_back(i);
  }
  for (SurveyLocation& l : s.Locations) {
    double sum = 0;
    bool over = false;
    for (const std::size_t i : l.Points) {
      const Level& value = points[i].Value;
      over = over || StandingOf(value, actionLevel) == PointStanding::AtOrAbove;
      // A status's Value() is its code, as the JSON writes it, so it must stay out of the sum and
      // the highest.
      if (value.IsStatus()) {
        ++l.Statuses;
        continue;
      }
      ++l.Readings;
      sum += value.Value();
      // Starts from the first reading, not from 0, so a location whose readings are all negative
      // keeps its true highest.
      l.Highest = std::max(l.Highest.value_or(value.Value()), value.Value());
    }
    if (l.Readings > 0) l.Mean = sum / l.Readings;
    // A high-limit status is over the level without being a reading.
    l.Verdict = over ? SurveyVerdict::Exceeds : l.Readings > 0 ? SurveyVerdict::Below : SurveyVerdict::NoReading;
  }
  return s;
}

std::string SurveyPointText(const SurveyPoint& point) {
  return point.Value.IsStatus() ? Trimmed(StatusNote(point.Value)) : FixedNumber(point.Value.Value(), 3);
}

std::string SurveySummaryJson(const std::string& surveyName, const std::vector<SurveyPoint>& points,
                              const SurveySummary& summary) {
  std::string json = "{\"survey\":" + JsonString(surveyName) + ",\"action_level\":" + ExactNumber(summary.ActionLevel) +
                     ",\"unit\":" + JsonString(summary.Unit) + ",\"points\":" + std::to_string(points.size()) +
                     ",\"locations\":[";
  for (std::size_t n = 0; n < summary.Locations.size(); ++n) {
    const SurveyLocation& l = summary.Locations[n];
    json += (n > 0 ? ",{" : "{") + std::string("\"location\":") + JsonString(l.Name) + ",\"readings\":[";
    for (std::size_t k = 0; k < l.Points.size(); ++k) {
      const SurveyPoint& p = points[l.Points[k]];
      const bool status = p.Value.IsStatus();
      // Either value is set, or status and note are; the others are null. A reading of 0.025 gives
      // "value":0.025,"status":null,"note":null.
      json += (k > 0 ? ",{" : "{") + std::string("\"time\":") + JsonString(SurveyTime(p)) +
              ",\"value\":" + (status ? "null" : FixedNumber(p.Value.Value(), 3)) +
              ",\"status\":" + (status ? std::to_string(static_cast<int>(p.Value.Value())) : "null") +
              ",\"note\":" + (status ? JsonString(SurveyPointText(p)) : "null") +
              ",\"fix\":" + JsonString(GpsFixName(p.Position)) + "}";
    }
    json += "],\"reading_count\":" + std::to_string(l.Readings) + ",\"status_count\":" + std::to_string(l.Statuses) +
            ",\"highest\":" + (l.Highest ? FixedNumber(*l.Highest, 3) : "null") +
            ",\"mean\":" + OptionalFigure(l.Mean) + ",\"verdict\":" + JsonString(SurveyVerdictName(l.Verdict)) + "}";
  }
  return json + "],\"points_without_fix\":" + std::to_string(summary.PointsWithoutFix) + "}";
}

}  // namespace vtx
