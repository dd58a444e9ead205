// What vtx-export makes of a survey file: the points in the file's one CSV
// form, as JSON lines, or as one GeoJSON FeatureCollection for a GIS. The
// points are read by the survey record's own rules; nothing here touches a
// file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/survey_point.h"

namespace vtx {

// The header and every point as vtx writes them (CRLF line ends), so a file
// edited by hand comes out in the form vtx and the report read.
std::string SurveyCsvText(const std::vector<SurveyPoint>& points);

// One JSON object of a point, without a line end: time, value, unit,
// status, location, latitude, longitude, altitude_m, horizontal_error_m,
// fix, source; null where the file leaves a field empty.
std::string SurveyJsonLine(const SurveyPoint& point);

// One FeatureCollection of the points with a fix, each a Feature with a
// Point geometry [longitude, latitude] and the properties time, value,
// unit, status, location, fix, source; a feature a line. Left out tells how
// many points had no fix and were left out.
std::string SurveyGeoJson(const std::vector<SurveyPoint>& points, std::size_t& leftOut);

}  // namespace vtx
