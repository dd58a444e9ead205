// The JSON object of a reading and of an alarm event: made from the typed
// event, every field in its form.
#include "records/live_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace vtx {
namespace {

// One reading and the whole text expected for it; comparing the entire text also fixes the order
// of the keys and the digits of the numbers.
struct JsonCase {
  const char* Name;
  LiveReading Reading;
  std::string Json;
};
// GoogleTest finds this through the argument's type and prints the name in place of the raw bytes,
// so it must stay in the namespace of JsonCase.
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.Name; }

class LiveReadingJsons : public ::testing::TestWithParam<JsonCase> {};

TEST_P(LiveReadingJsons, HaveEveryField) {
  EXPECT_EQ(LiveEventJson({LiveEvent::Kind::Reading, 7, GetParam().Reading}), GetParam().Json);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, LiveReadingJsons,
    ::testing::Values(
        JsonCase{"ARunReadingInThousandths",
                 {Level(0.062), {12, 22, 2026}, {14, 5, 7}, "mg/m3", LiveSource::Run, "RUN.001"},
                 R"({"seq":7,"time":"2026-12-22T14:05:07","source":"run","file":"RUN.001","value":0.062,)"
                 R"("unit":"mg/m3","status":null,"note":null})"},
        JsonCase{"ASingleSampleGoesToNoFile",
                 {Level(12.5), {1, 2, 2027}, {0, 0, 0}, "ppm", LiveSource::Sample, ""},
                 R"({"seq":7,"time":"2027-01-02T00:00:00","source":"sample","file":null,"value":12.500,)"
                 R"("unit":"ppm","status":null,"note":null})"},
        JsonCase{"AStatusHasNoValueButItsCodeAndNote",
                 {Status::LowBattery, {12, 22, 2026}, {14, 5, 7}, "mg/m3", LiveSource::Run, "RUN.001"},
                 R"({"seq":7,"time":"2026-12-22T14:05:07","source":"run","file":"RUN.001","value":null,)"
                 R"("unit":"mg/m3","status":58,"note":"Low Battery"})"},
        JsonCase{"TheLoggersTwoDigitYearFrom1980To2079",
                 {Level(0.03), {7, 4, 96}, {9, 0, 1}, "mg/m3", LiveSource::Download, "LOG.002"},
                 R"({"seq":7,"time":"1996-07-04T09:00:01","source":"download","file":"LOG.002","value":0.030,)"
                 R"("unit":"mg/m3","status":null,"note":null})"},
        JsonCase{"AndItsYear05Is2005",
                 {Status::DataNotReceived, {1, 1, 5}, {23, 59, 59}, "", LiveSource::Download, "LOG.001"},
                 R"({"seq":7,"time":"2005-01-01T23:59:59","source":"download","file":"LOG.001","value":null,)"
                 R"("unit":"","status":64,"note":"Data Not Received"})"},
        JsonCase{"ANameOfAnyBytesIsEscaped",
                 {Level(0), {12, 22, 2026}, {14, 5, 7}, "mg/m3", LiveSource::Run, "A\"\\\x81\x01.001"},
                 R"({"seq":7,"time":"2026-12-22T14:05:07","source":"run","file":"A\"\\\u0081\u0001.001",)"
                 R"("value":0.000,"unit":"mg/m3","status":null,"note":null})"}),
    [](const auto& info) { return std::string(info.param.Name); });

// An alarm has the reading's fields followed by event and level. The level is written in its short
// form, 0.05 for the float 0.05f, while the value keeps its three decimals, 0.060.
TEST(LiveAlarmJson, AddsTheEventAndTheAlarmLevelAsANumber) {
  const LiveReading r{Level(0.06), {12, 22, 2026}, {14, 6, 5}, "mg/m3", LiveSource::Run, "RUN.001"};
  EXPECT_EQ(LiveEventJson({LiveEvent::Kind::AlarmRise, 9, r, 0.05f}),
            R"({"seq":9,"time":"2026-12-22T14:06:05","source":"run","file":"RUN.001","value":0.060,)"
            R"("unit":"mg/m3","status":null,"note":null,"event":"rise","level":0.05})");
  // An alarm can also go with a status: value is null then, and the level is still given.
  const LiveReading high{Status::HighLimit, {12, 22, 2026}, {14, 7, 5}, "ppm", LiveSource::Download, "L.001"};
  EXPECT_EQ(LiveEventJson({LiveEvent::Kind::AlarmFall, 10, high, 1.5f}),
            R"({"seq":10,"time":"2026-12-22T14:07:05","source":"download","file":"L.001","value":null,)"
            R"("unit":"ppm","status":53,"note":"High Limit Exceeded","event":"fall","level":1.5})");
}

// A survey point: the survey file's fields by their names, numbers in the
// file's digits, null for an empty field, the location escaped; it is no
// alarm, and its unit is the point's.
TEST(LiveSurveyJson, HoldsThePointsFieldsUnderSurvey) {
  SurveyPoint p;
  p.Date = {1, 2, 2027};
  p.Time = {10, 15, 5};
  p.UtcOffsetSeconds = -5 * 3600;
  p.Value = Level(0.062);
  p.Unit = "ppm";
  p.Location = "Hall \"B\"\\2";
  // With no altitude in the position, altitude_m is null. The coordinates come out with seven
  // decimals, so 51.501233 becomes 51.5012330.
  p.Position = GpsPosition{GpsFixKind::TwoD, 51.501233, -0.12345, std::nullopt, 17.0};
  p.Source = SurveySource::Run;
  // The reading in the event is left empty, so the values under survey, and the ppm that Unit()
  // gives, have to come from the point.
  const LiveEvent event{LiveEvent::Kind::Survey, 12, {}, 0, p};
  EXPECT_EQ(LiveEventJson(event),
            R"({"seq":12,"survey":{"time":"2027-01-02T10:15:05-05:00","value":0.062,"unit":"ppm","status":null,)"
            R"("location":"Hall \"B\"\\2","latitude":51.5012330,"longitude":-0.1234500,"altitude_m":null,)"
            R"("horizontal_error_m":17.0,"fix":"2d","source":"run"}})");
  EXPECT_FALSE(event.IsAlarm());
  EXPECT_EQ(event.Unit(), "ppm");
  EXPECT_EQ(LiveEventName(event.Type), "");
}

// The logger's two-digit years run from 1980 to 2079; the PC's readings
// carry their zone's offset, the logger's none.
TEST(LiveTime, ReadsTwoDigitYearsFrom1980AndAddsTheZoneWhereKnown) {
  struct Case {
    int Year;
    std::optional<int> Offset;
    const char* Text;
  };
  // A missing offset and an offset of 0 differ: the first adds nothing to the text, the second
  // adds +00:00. In a negative offset the sign stands once, before hours and minutes of the plain
  // amount: -12600 seconds is 3 hours and 30 minutes, hence -03:30.
  const Case cases[] = {
      {80, std::nullopt, "1980-01-02T06:46:54"},
      {79, std::nullopt, "2079-01-02T06:46:54"},
      {0, std::nullopt, "2000-01-02T06:46:54"},
      {99, std::nullopt, "1999-01-02T06:46:54"},
      {2027, 3600, "2027-01-02T06:46:54+01:00"},
      {2027, 0, "2027-01-02T06:46:54+00:00"},
      {2027, -(3 * 3600 + 30 * 60), "2027-01-02T06:46:54-03:30"},
      {2027, 5 * 3600 + 45 * 60, "2027-01-02T06:46:54+05:45"},
  };
  // In the failure message, -1 stands for a missing offset.
  for (const Case& c : cases)
    EXPECT_EQ(LiveTime({1, 2, c.Year}, {6, 46, 54}, c.Offset), c.Text) << c.Year << " " << c.Offset.value_or(-1);
}

// The blanks go on both sides, and a unit of blanks only becomes the empty text.
TEST(LiveUnit, IsTheUnitsTextWithoutItsBlanks) {
  EXPECT_EQ(LiveUnit(" mg/m3 "), "mg/m3");
  EXPECT_EQ(LiveUnit("  ppm  "), "ppm");
  EXPECT_EQ(LiveUnit("       "), "");
}

}  // namespace
}  // namespace vtx
