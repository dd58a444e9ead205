// The live record's JSON: numbers as the files hold them (thousandths), and
// every string escaped so that a line is valid JSON whatever a name holds.
#include "records/live_record.h"

#include <cstdio>

#include "records/value_field.h"
#include "util/json_text.h"

namespace vtx {

namespace {

// The return after the switch serves a value outside the enumeration; with no default label, a
// compiler can still warn of a missing case.
const char* SourceName(LiveSource source) {
  switch (source) {
    case LiveSource::Sample: return "sample";
    case LiveSource::Run: return "run";
    case LiveSource::Download: return "download";
  }
  return "sample";
}

// Cuts the blanks at the ends and keeps inner ones: " mg/m3 " has its first character at 1 and its
// last at 5, giving 5 characters, while "Low Battery" stays whole. A text of blanks alone gives an
// empty string.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace


namespace {

// The alarm level's seven significant digits, with the zero before the
// point that JSON wants.
std::string LevelText(float level) {
  // Seven digits hide the float's widening: 0.05 as a double is about 0.0500000007, and prints as
  // 0.05 again.
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(level));
  return text;
}

// The cast drops the fraction part, so a code held as 58.0 becomes the JSON integer 58.
std::string StatusCode(Level level) { return std::to_string(static_cast<long>(level.Value())); }

// Leaves the object open, so that LiveEventJson can add an alarm's members before the closing
// brace. One IsStatus test decides value, status and note together: either value is null, or the
// other two are.
std::string Fields(const LiveReading& r, std::int64_t seq) {
  const bool status = r.Value.IsStatus();
  return "{\"seq\":" + std::to_string(seq) + ",\"time\":\"" + LiveTime(r.Date, r.Time, r.UtcOffsetSeconds) +
         "\",\"source\":\"" + SourceName(r.Source) +
         "\",\"file\":" + (r.File.empty() ? std::string("null") : JsonString(r.File)) +
         ",\"value\":" + (status ? std::string("null") : LiveThousandths(r.Value.Value())) +
         ",\"unit\":" + JsonString(r.Unit) + ",\"status\":" + (status ? StatusCode(r.Value) : std::string("null")) +
         ",\"note\":" + (status ? JsonString(LiveStatusNote(r.Value)) : std::string("null"));
}

std::string Decimals(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string OrNull(const std::optional<double>& value, int decimals) {
  return value ? Decimals(*value, decimals) : std::string("null");
}

// The survey point's object: the survey file's fields, by the same names.
std::string SurveyObject(const SurveyPoint& p) {
  const bool status = p.Value.IsStatus();
  // Absence has two levels: no position makes all four position numbers null, while a position
  // without an altitude nulls just that member. The fix is written as a name in either case, since
  // GpsFixName takes the optional itself. Seven decimals of a degree come to about a centimetre on
  // the ground.
  const std::optional<GpsPosition>& at = p.Position;
  return "{\"time\":\"" + SurveyTime(p) +
         "\",\"value\":" + (status ? std::string("null") : LiveThousandths(p.Value.Value())) +
         ",\"unit\":" + JsonString(p.Unit) + ",\"status\":" + (status ? StatusCode(p.Value) : std::string("null")) +
         ",\"location\":" + JsonString(p.Location) +
         ",\"latitude\":" + (at ? Decimals(at->Latitude, 7) : std::string("null")) +
         ",\"longitude\":" + (at ? Decimals(at->Longitude, 7) : std::string("null")) +
         ",\"altitude_m\":" + (at ? OrNull(at->AltitudeM, 1) : std::string("null")) +
         ",\"horizontal_error_m\":" + (at ? OrNull(at->HorizontalErrorM, 1) : std::string("null")) + ",\"fix\":\"" +
         std::string(GpsFixName(at)) + "\",\"source\":\"" + std::string(SurveySourceName(p.Source)) + "\"}";
}

}  // namespace

std::string LiveUnit(const std::string& unitsText) { return Trimmed(unitsText); }

std::string LiveTime(const CalendarDate& date, const ClockTime& time, std::optional<int> utcOffsetSeconds) {
  int year = date.Year;
  // 99 becomes 1999 and 5 becomes 2005; a full year such as 2015 fails the range test and stands.
  if (year >= 0 && year < 100) year += year >= 80 ? 1900 : 2000;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, date.Month, date.Day, time.Hour, time.Minute,
                time.Second);
  std::string out = text;
  if (utcOffsetSeconds) {
    // The sign is taken off before dividing, or the remainder would carry a minus of its own. For
    // -12600 seconds this gives 210 minutes, then 3 hours and 30, written "-03:30". Seconds short
    // of a whole minute are dropped.
    const int minutes = (*utcOffsetSeconds < 0 ? -*utcOffsetSeconds : *utcOffsetSeconds) / 60;
    std::snprintf(text, sizeof text, "%c%02d:%02d", *utcOffsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    out += text;
  }
  return out;
}

std::string LiveEventJson(const LiveEvent& event) {
  // Tested first because a survey event carries its data in Point, and Fields reads Reading.
  if (event.Type == LiveEvent::Kind::Survey)
    return "{\"seq\":" + std::to_string(event.Seq) + ",\"survey\":" + SurveyObject(event.Point) + "}";
  const std::string fields = Fields(event.Reading, event.Seq);
  if (!event.IsAlarm()) return fields + "}";
  return fields + ",\"event\":\"" + LiveEventName(event.Type) + "\",\"level\":" + LevelText(event.AlarmLevel) + "}";
}

std::string LiveEventName(LiveEvent::Kind kind) {
  switch (kind) {
    case LiveEvent::Kind::Reading:
    case LiveEvent::Kind::Survey: return "";
    case LiveEvent::Kind::AlarmRise: return "rise";
    case LiveEvent::Kind::AlarmFall: return "fall";
  }
  return "";
}

// Rounds to three decimals and pads with zeros, so 2 gives "2.000". Callers test for a status
// first, as a code would come out as a number here.
std::string LiveThousandths(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string LiveStatusNote(Level status) { return Trimmed(StatusNote(status)); }

}  // namespace vtx
