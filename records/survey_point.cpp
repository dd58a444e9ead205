// The survey file's lines, written and read by one set of rules. Numbers are
// written with a point whatever the locale (only LC_CTYPE is ever taken
// from the environment) and read back with from_chars, which knows no
// locale; a line is refused whole rather than read in part.
#include "records/survey_point.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "util/csv_text.h"
#include "util/utf8.h"

namespace vtx {

namespace {

// ReadPoint refuses a record with any other number of fields before it looks at one, so its fixed
// indexes 0 to 10 exist.
constexpr std::size_t kFieldCount = 11;

std::string Number(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A missing estimate becomes an empty field, which ReadPoint takes back as no value, so it is not
// confused with a measured 0.0.
std::string OptionalNumber(const std::optional<double>& value, int decimals) {
  return value ? Number(*value, decimals) : std::string();
}

// A whole field as a number, nothing before or after it.
std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end check is what refuses "1.5m".
  // It also accepts "inf" and "nan", which would upset the range checks in ReadPoint.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ParseDigits(std::string_view text) {
  int value = 0;
  if (text.empty()) return std::nullopt;
  // from_chars would take a minus sign for an int; looking at the characters first keeps "-5" out
  // of dates, offsets and status codes. A number too large for int still fails through ec below.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "YYYY-MM-DDTHH:MM:SS" and "+HH:MM", "-HH:MM" or "Z".
bool ParseTime(std::string_view text, SurveyPoint& point) {
  // Twenty is the 19 characters of date and time plus at least the "Z", so the fixed positions
  // tested and cut out below are all there.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return false;
  const auto year = ParseDigits(text.substr(0, 4)), month = ParseDigits(text.substr(5, 2)),
             day = ParseDigits(text.substr(8, 2)), hour = ParseDigits(text.substr(11, 2)),
             minute = ParseDigits(text.substr(14, 2)), second = ParseDigits(text.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second) return false;
  // CalendarDate is filled month first, while DateExists takes the year first. The point is
  // written before the checks, so after a false result its contents mean nothing.
  point.Date = {*month, *day, *year};
  point.Time = {*hour, *minute, *second};
  if (!DateExists(*year, *month, *day) || !TimeExists(point.Time)) return false;
  const std::string_view zone = text.substr(19);
  if (zone == "Z") {
    point.UtcOffsetSeconds = 0;
    return true;
  }
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return false;
  const auto zoneHours = ParseDigits(zone.substr(1, 2)), zoneMinutes = ParseDigits(zone.substr(4, 2));
  if (!zoneHours || !zoneMinutes || *zoneHours > 23 || *zoneMinutes > 59) return false;
  // The sign is applied to the whole sum, so the minutes follow the hours: "+05:30" gives 18000 +
  // 1800 = 19800, "-05:30" gives -19800.
  const int offset = *zoneHours * 3600 + *zoneMinutes * 60;
  point.UtcOffsetSeconds = zone[0] == '-' ? -offset : offset;
  return true;
}

// The fields of one record from at, which is left at the next record's
// start; the lines it ran over are counted. False: a quote left open, or
// text after a closing quote.
bool NextRecord(std::string_view text, std::size_t& at, std::size_t& lines, std::vector<std::string>& fields) {
  // The vector is reused from record to record. It starts with one empty field, so a blank line
  // yields a single field and is refused by the count in ReadPoint.
  fields.assign(1, std::string());
  // quoted holds between the quotes; closed holds from the closing quote to the next comma, where
  // nothing but a separator or a line end may follow.
  bool quoted = false, closed = false;
  while (at < text.size()) {
    const char c = text[at++];
    if (quoted) {
      // A doubled quote inside a quoted field stands for one quote, so this test has to come
      // before the one that closes the field.
      if (c == '"' && at < text.size() && text[at] == '"') {
        fields.back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = false;
        closed = true;
      } else {
        // A line break between quotes belongs to the field, but it is still counted so that later
        // problems name the right line.
        if (c == '\n') ++lines;
        fields.back() += c;
      }
      continue;
    }
    if (c == ',') {
      fields.emplace_back();
      closed = false;
    } else if (c == '\n' || (c == '\r' && at < text.size() && text[at] == '\n')) {
      if (c == '\r') ++at;
      ++lines;
      return true;
    } else if (closed) {
      return false;
    } else if (c == '"' && fields.back().empty()) {
      // A quote opens a quoted field only as its first character; further on in an unquoted field
      // it is kept as text.
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  // The last record may end with the text instead of a line break; it counts as complete unless a
  // quote is still open.
  ++lines;
  return !quoted;
}

// The point a record holds, or what is wrong with it.
std::optional<std::string> ReadPoint(const std::vector<std::string>& f, SurveyPoint& point) {
  if (f.size() != kFieldCount) return "has " + std::to_string(f.size()) + " fields, not " + std::to_string(kFieldCount);
  if (!ParseTime(f[0], point)) return "time \"" + f[0] + "\" is not YYYY-MM-DDTHH:MM:SS with a UTC offset";
  // Equal emptiness means both fields are filled or neither is; exactly one has to be.
  if (f[1].empty() == f[3].empty()) return "has to hold either a value or a status";
  if (!f[1].empty()) {
    const auto value = ParseNumber(f[1]);
    if (!value || *value < 0 || *value > StatusThreshold) return "value \"" + f[1] + "\" is not a reading";
    point.Value = Level(*value);
  } else {
    const auto code = ParseDigits(f[3]);
    // Codes begin above StatusThreshold, where readings stop, so a number accepted as a value
    // can't also be accepted as a status.
    if (!code || *code <= StatusThreshold || *code > 255) return "status \"" + f[3] + "\" is not a status code";
    point.Value = Level(static_cast<double>(*code));
  }
  point.Unit = f[2];
  point.Location = f[4];
  if (!IsUtf8(point.Unit) || !IsUtf8(point.Location)) return "is not UTF-8";
  if (f[9] == "none") {
    for (std::size_t i = 5; i <= 8; ++i)
      if (!f[i].empty()) return "has a position with fix none";
    point.Position.reset();
  } else if (f[9] == "2d" || f[9] == "3d") {
    // The position is built apart and put into the point only once each of its fields has passed.
    GpsPosition position;
    position.Fix = f[9] == "2d" ? GpsFixKind::TwoD : GpsFixKind::ThreeD;
    const auto latitude = ParseNumber(f[5]), longitude = ParseNumber(f[6]);
    if (!latitude || *latitude < -90 || *latitude > 90) return "latitude \"" + f[5] + "\" is not one";
    if (!longitude || *longitude < -180 || *longitude > 180) return "longitude \"" + f[6] + "\" is not one";
    position.Latitude = *latitude;
    position.Longitude = *longitude;
    if (!f[7].empty()) {
      // An empty altitude or error stays unset under either fix. Altitude may be negative; a
      // horizontal error may not.
      position.AltitudeM = ParseNumber(f[7]);
      if (!position.AltitudeM) return "altitude \"" + f[7] + "\" is not a number";
    }
    if (!f[8].empty()) {
      position.HorizontalErrorM = ParseNumber(f[8]);
      if (!position.HorizontalErrorM || *position.HorizontalErrorM < 0)
        return "horizontal error \"" + f[8] + "\" is not a distance";
    }
    point.Position = position;
  } else {
    return "fix \"" + f[9] + "\" is not none, 2d or 3d";
  }
  if (f[10] == "sample") point.Source = SurveySource::Sample;
  else if (f[10] == "run") point.Source = SurveySource::Run;
  else return "source \"" + f[10] + "\" is not sample or run";
  return std::nullopt;
}

std::string_view FirstLine(std::string_view text) {
  // Without a line break, end is npos and substr takes the whole text. One trailing CR is dropped,
  // so a header ended by LF alone matches too.
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string_view GpsFixName(const std::optional<GpsPosition>& position) {
  if (!position) return "none";
  return position->Fix == GpsFixKind::ThreeD ? "3d" : "2d";
}

std::string_view SurveySourceName(SurveySource source) { return source == SurveySource::Run ? "run" : "sample"; }

std::string SurveyTime(const SurveyPoint& point) {
  char text[48];
  // The sign is written separately, so the division works on the absolute offset: -19800 gives 330
  // minutes, written "-05:30". An offset of 0 comes out as "+00:00", not "Z".
  const int minutes = (point.UtcOffsetSeconds < 0 ? -point.UtcOffsetSeconds : point.UtcOffsetSeconds) / 60;
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", point.Date.Year, point.Date.Month,
                point.Date.Day, point.Time.Hour, point.Time.Minute, point.Time.Second,
                point.UtcOffsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

// The fields must be added in the order of kSurveyHeader, since ReadPoint finds them by index.
// Either value or status is left empty, as it requires.
std::string SurveyCsvLine(const SurveyPoint& point) {
  const bool status = point.Value.IsStatus();
  const auto& p = point.Position;
  std::string line = SurveyTime(point);
  line += ',' + (status ? std::string() : Number(point.Value.Value(), 3));
  line += ',' + CsvField(point.Unit);
  line += ',' + (status ? std::to_string(static_cast<int>(point.Value.Value())) : std::string());
  line += ',' + CsvField(point.Location);
  line += ',' + (p ? Number(p->Latitude, 7) : std::string());
  line += ',' + (p ? Number(p->Longitude, 7) : std::string());
  line += ',' + (p ? OptionalNumber(p->AltitudeM, 1) : std::string());
  line += ',' + (p ? OptionalNumber(p->HorizontalErrorM, 1) : std::string());
  line += ',' + std::string(GpsFixName(p));
  line += ',' + std::string(SurveySourceName(point.Source));
  return line + "\r\n";
}

std::string SurveyHeaderLine() { return std::string(kSurveyHeader) + "\r\n"; }

// The start passed in has to reach past the header's line end; a shorter piece of a real survey
// file is reported as Foreign.
SurveyFileKind SurveyFileKindOf(std::string_view start) {
  if (start.empty()) return SurveyFileKind::Empty;
  // A file cut off inside its header is not taken for a survey file: the
  // header is whole, line end and all, before anything is appended to it.
  if (start.find('\n') == std::string_view::npos) return SurveyFileKind::Foreign;
  return FirstLine(start) == kSurveyHeader ? SurveyFileKind::Survey : SurveyFileKind::Foreign;
}

SurveyFile ParseSurveyFile(std::string_view text) {
  SurveyFile file;
  // vtx makes the file with its first point; an empty one holds none yet.
  if (text.empty()) {
    file.Problem = SurveyFileProblem{1, "is empty: no point is stored in it yet"};
    return file;
  }
  // Reading is more lenient than SurveyFileKindOf: a header with no line end passes here and gives
  // a file without points.
  if (FirstLine(text) != kSurveyHeader) {
    file.Problem = SurveyFileProblem{1, "is not the survey file's header"};
    return file;
  }
  if (text.find('\n') == std::string_view::npos) return file;  // the header alone
  std::size_t at = text.find('\n') + 1, lines = 1;
  std::vector<std::string> fields;
  while (at < text.size()) {
    const std::size_t line = lines + 1;
    if (!NextRecord(text, at, lines, fields)) {
      file.Problem = SurveyFileProblem{line, "has a quote that is not closed where it should be"};
      return file;
    }
    // A fresh point for each record, because ReadPoint may fill part of it before refusing.
    SurveyPoint point;
    if (auto problem = ReadPoint(fields, point)) {
      file.Problem = SurveyFileProblem{line, *problem};
      return file;
    }
    file.Points.push_back(std::move(point));
  }
  return file;
}

}  // namespace vtx
