// Numbers come out with the decimals the survey file keeps them to, so the
// CSV, the JSON and the GeoJSON of one point agree digit for digit.
#include "export/survey_export.h"

#include <cstdio>

#include "util/json_text.h"

namespace vtx {

namespace {

std::string Number(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string JsonNumberOrNull(const std::optional<double>& value, int decimals) {
  return value ? Number(*value, decimals) : std::string("null");
}

// The members a point has in every form: its reading (or status), unit and
// place, then its own first members after it.
std::string ValueMembers(const SurveyPoint& point) {
  const bool status = point.Value.IsStatus();
  return "\"time\":" + JsonString(SurveyTime(point)) +
         ",\"value\":" + (status ? std::string("null") : Number(point.Value.Value(), 3)) +
         ",\"unit\":" + JsonString(point.Unit) +
         ",\"status\":" + (status ? std::to_string(static_cast<int>(point.Value.Value())) : std::string("null")) +
         ",\"location\":" + JsonString(point.Location);
}

std::string SourceMembers(const SurveyPoint& point) {
  return ",\"fix\":" + JsonString(GpsFixName(point.Position)) +
         ",\"source\":" + JsonString(SurveySourceName(point.Source));
}

}  // namespace

std::string SurveyCsvText(const std::vector<SurveyPoint>& points) {
  std::string text = SurveyHeaderLine();
  for (const SurveyPoint& point : points) text += SurveyCsvLine(point);
  return text;
}

std::string SurveyJsonLine(const SurveyPoint& point) {
  const auto& p = point.Position;
  std::string line = "{" + ValueMembers(point);
  line += ",\"latitude\":" + (p ? Number(p->Latitude, 7) : std::string("null"));
  line += ",\"longitude\":" + (p ? Number(p->Longitude, 7) : std::string("null"));
  line += ",\"altitude_m\":" + (p ? JsonNumberOrNull(p->AltitudeM, 1) : std::string("null"));
  line += ",\"horizontal_error_m\":" + (p ? JsonNumberOrNull(p->HorizontalErrorM, 1) : std::string("null"));
  return line + SourceMembers(point) + "}";
}

std::string SurveyGeoJson(const std::vector<SurveyPoint>& points, std::size_t& leftOut) {
  // The altitude stays out of the coordinates: a third coordinate is a
  // height above the WGS 84 ellipsoid, and a receiver's altitude is mostly
  // above sea level, tens of metres apart; the CSV and JSON forms keep it.
  std::string text = "{\"type\":\"FeatureCollection\",\"features\":[";
  leftOut = 0;
  bool first = true;
  for (const SurveyPoint& point : points) {
    if (!point.Position) {
      ++leftOut;
      continue;
    }
    text += first ? "\n" : ",\n";
    first = false;
    text += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[" +
            Number(point.Position->Longitude, 7) + "," + Number(point.Position->Latitude, 7) + "]},\"properties\":{" +
            ValueMembers(point) + SourceMembers(point) + "}}";
  }
  return text + (first ? "" : "\n") + "]}\n";
}

}  // namespace vtx
