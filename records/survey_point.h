// A survey point: a spot reading stored with the place the user named and
// the position a GPS gave, one line of the survey file. vtx writes the
// lines; vtx-export and vtx-report read them back through the same rules,
// so a file one writes the others take.
//
// The file is CSV (RFC 4180, CRLF line ends), its first line the header:
//   time,value,unit,status,location,latitude,longitude,altitude_m,
//   horizontal_error_m,fix,source
// time is ISO 8601 with the PC's UTC offset; value the reading in
// thousandths, empty for a status, whose code stands in status instead;
// the position's fields are empty where fix is "none".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/level.h"
#include "util/date_codec.h"

namespace vtx {

inline constexpr std::string_view kSurveyHeader =
    "time,value,unit,status,location,latitude,longitude,altitude_m,horizontal_error_m,fix,source";

// The most characters of a location the survey's field takes.
inline constexpr std::size_t kSurveyLocationChars = 40;

enum class GpsFixKind { TwoD, ThreeD };

// A fix as the GPS gave it: a 2D fix has no altitude; either may lack an
// error estimate.
struct GpsPosition {
  GpsFixKind Fix = GpsFixKind::TwoD;
  double Latitude = 0;   // degrees, north positive
  double Longitude = 0;  // degrees, east positive
  std::optional<double> AltitudeM{};
  std::optional<double> HorizontalErrorM{};
  bool operator==(const GpsPosition&) const = default;
};

// Where the point came from: the single sample, or a reading of a sampling
// run (a walked run is a track).
enum class SurveySource { Sample, Run };

struct SurveyPoint {
  CalendarDate Date;  // local, as the PC's clock gave it
  ClockTime Time;
  int UtcOffsetSeconds = 0;               // the zone's offset at the reading, seconds ahead of UTC
  Level Value;                            // a reading, or a status by its code
  std::string Unit;                       // "mg/m3", "ppm"
  std::string Location;                   // UTF-8, as typed
  std::optional<GpsPosition> Position{};  // none: no fix, or none fresh enough
  SurveySource Source = SurveySource::Sample;
  bool operator==(const SurveyPoint&) const = default;
};

// "none", "2d", "3d".
std::string_view GpsFixName(const std::optional<GpsPosition>& position);
// "sample", "run".
std::string_view SurveySourceName(SurveySource source);
// "2027-01-02T10:15:00+01:00".
std::string SurveyTime(const SurveyPoint& point);

// One line of the file, CRLF included.
std::string SurveyCsvLine(const SurveyPoint& point);
// The header's line, CRLF included: what a new file starts with.
std::string SurveyHeaderLine();

// What the start of an existing file says about it: nothing yet (empty),
// a survey file, or something else, which is never written to.
enum class SurveyFileKind { Empty, Survey, Foreign };
SurveyFileKind SurveyFileKindOf(std::string_view start);

// A whole file read back. A problem names the line (1 = the header) and
// what is wrong with it; the points before it are kept.
struct SurveyFileProblem {
  std::size_t Line = 0;
  std::string What;
};
struct SurveyFile {
  std::vector<SurveyPoint> Points;
  std::optional<SurveyFileProblem> Problem{};
};
SurveyFile ParseSurveyFile(std::string_view text);

}  // namespace vtx
