// The survey file's lines: what vtx writes is what the export and the report
// read back, field for field, and a file that is not one is refused at the
// line that shows it.
#include "records/survey_point.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vtx {
namespace {

// The baseline for the written and read-back cases: a sample with a value, a 3D fix, altitude and
// error. The cases change a fresh copy of it, so a new value here changes most of the expected
// lines below. The date is given month first: {1, 2, 2027} is written as 2027-01-02.
SurveyPoint Kitchen() {
  SurveyPoint p;
  p.Date = {1, 2, 2027};
  p.Time = {10, 15, 7};
  // The clock time is already local. The offset is written after it and does not shift it, so
  // 10:15:07 with 3600 becomes 10:15:07+01:00.
  p.UtcOffsetSeconds = 3600;
  p.Value = Level(0.062);
  p.Unit = "mg/m3";
  p.Location = "Kitchen";
  p.Position = GpsPosition{GpsFixKind::ThreeD, 51.501233, -0.12345, 31.4, 17.0};
  p.Source = SurveySource::Sample;
  return p;
}

// Line serves twice, as the text the writer must give and as the text the parser is fed, so it
// must hold the complete record with its closing \r\n.
struct LineCase {
  const char* Name;
  SurveyPoint Point;
  std::string Line;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

// Takes the point by value, so the change touches only this copy. The change is a plain function
// pointer, which means the lambdas passed in cannot capture anything.
SurveyPoint With(SurveyPoint p, void (*change)(SurveyPoint&)) {
  change(p);
  return p;
}

class SurveyLines : public ::testing::TestWithParam<LineCase> {};

// Goes from point to text to point to text. Comparing the two texts rather than the two points
// allows for decimals lost in the first writing, while a field dropped or moved on reading still
// shows.
TEST_P(SurveyLines, AreWrittenAndReadBackTheSame) {
  const LineCase& c = GetParam();
  EXPECT_EQ(SurveyCsvLine(c.Point), c.Line);
  // The parser refuses text that does not start with the header, so the single line is put behind
  // one.
  const SurveyFile file = ParseSurveyFile(SurveyHeaderLine() + c.Line);
  // Has to stop the test here, as does the size check after it, because Points[0] is used below.
  ASSERT_FALSE(file.Problem) << file.Problem->What;
  ASSERT_EQ(file.Points.size(), 1u);
  EXPECT_EQ(SurveyCsvLine(file.Points[0]), c.Line);
  // Numbers round to their written decimals; everything else is kept as it was.
  EXPECT_EQ(file.Points[0].Location, c.Point.Location);
  // Asks for the name through the optional position, so the case without a fix is compared as
  // well.
  EXPECT_EQ(GpsFixName(file.Points[0].Position), GpsFixName(c.Point.Position));
}

INSTANTIATE_TEST_SUITE_P(
    Points, SurveyLines,
    ::testing::Values(
        LineCase{"ASampleWithA3dFix", Kitchen(),
                 "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,51.5012330,-0.1234500,31.4,17.0,3d,sample\r\n"},
        LineCase{"A2dFixWithoutAltitudeOrError",
                 With(Kitchen(),
                      [](SurveyPoint& p) {
                        // Altitude and error are left unset, which gives two empty fields between
                        // the longitude and 2d in the expected line.
                        p.Position = GpsPosition{GpsFixKind::TwoD, -33.9, 18.4};
                      }),
                 "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,-33.9000000,18.4000000,,,2d,sample\r\n"},
        LineCase{"NoFixLeavesThePositionEmpty", With(Kitchen(), [](SurveyPoint& p) { p.Position.reset(); }),
                 "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,,,,,none,sample\r\n"},
        LineCase{"AStatusHasItsCodeAndNoValue",
                 With(Kitchen(),
                      [](SurveyPoint& p) {
                        // The value and the status share one member but have separate columns:
                        // with a status the value column is empty and the next-but-one holds the
                        // code, here 58. The unit is still written.
                        p.Value = Status::LowBattery;
                        p.Source = SurveySource::Run;
                        p.Location = "RUN.001";
                      }),
                 "2027-01-02T10:15:07+01:00,,mg/m3,58,RUN.001,51.5012330,-0.1234500,31.4,17.0,3d,run\r\n"},
        LineCase{"AWestZone", With(Kitchen(), [](SurveyPoint& p) { p.UtcOffsetSeconds = -(5 * 3600 + 30 * 60); }),
                 "2027-01-02T10:15:07-05:30,0.062,mg/m3,,Kitchen,51.5012330,-0.1234500,31.4,17.0,3d,sample\r\n"},
        LineCase{"ALocationWithACommaAndQuotesIsQuoted",
                 With(Kitchen(), [](SurveyPoint& p) { p.Location = "Shop 3, \"Ouro\""; }),
                 "2027-01-02T10:15:07+01:00,0.062,mg/m3,,\"Shop 3, \"\"Ouro\"\"\",51.5012330,-0.1234500,31.4,"
                 "17.0,3d,sample\r\n"},
        LineCase{"AUtf8LocationStandsAsTyped",
                 With(Kitchen(), [](SurveyPoint& p) { p.Location = "Sala de m\xC3\xA1quinas"; }),
                 "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Sala de m\xC3\xA1quinas,51.5012330,-0.1234500,31.4,"
                 "17.0,3d,sample\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SurveyFile, ReadsEveryPointInOrderWithEitherLineEnd) {
  // kSurveyHeader carries no line end, so the test can choose a bare \n. The records then end in
  // \n, in \r\n and in nothing at all, and the zone is given both as Z and as +00:00.
  const std::string text = std::string(kSurveyHeader) +
                           "\n"
                           "2027-01-02T10:15:07Z,0.062,mg/m3,,Kitchen,,,,,none,sample\n"
                           "2027-01-02T10:16:07+00:00,1.500,mg/m3,,\"Hall\r\nway\",,,,,none,sample\r\n"
                           "2027-01-02T10:17:07+00:00,0.010,mg/m3,,Yard,,,,,none,run";
  const SurveyFile file = ParseSurveyFile(text);
  ASSERT_FALSE(file.Problem) << file.Problem->Line << ": " << file.Problem->What;
  ASSERT_EQ(file.Points.size(), 3u);
  EXPECT_EQ(file.Points[0].UtcOffsetSeconds, 0);
  // A line break inside quotes belongs to the field: it neither ends the record nor is turned into
  // another kind of break.
  EXPECT_EQ(file.Points[1].Location, "Hall\r\nway");
  EXPECT_DOUBLE_EQ(file.Points[1].Value.Value(), 1.5);
  EXPECT_EQ(file.Points[2].Source, SurveySource::Run);
}

TEST(SurveyFile, TheHeaderAloneHoldsNoPoint) {
  // The header is accepted both without and with its line end, and the line end does not count as
  // an empty record.
  for (const std::string& text : {std::string(kSurveyHeader), SurveyHeaderLine()}) {
    const SurveyFile file = ParseSurveyFile(text);
    EXPECT_FALSE(file.Problem);
    EXPECT_TRUE(file.Points.empty());
  }
}

struct BadCase {
  const char* Name;
  std::string Body;  // after the header
  std::size_t Line;
  const char* Says;
  // One by default, for the good record that the test puts before every Body. A case with a
  // further valid record in its Body has to raise it.
  std::size_t Kept = 1;  // the points before the bad line
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.Name; }

class BadSurveyLines : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSurveyLines, AreRefusedNamingTheLine) {
  const BadCase& c = GetParam();
  // A valid record ahead of the bad one shows that parsing keeps what it has already read when it
  // reports a problem.
  const std::string good = "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,,,,,none,sample\r\n";
  const SurveyFile file = ParseSurveyFile(SurveyHeaderLine() + good + c.Body);
  ASSERT_TRUE(file.Problem);
  EXPECT_EQ(file.Problem->Line, c.Line);
  // Looks for a telling part of the message only, so the rest of the wording can change without
  // breaking the cases.
  EXPECT_NE(file.Problem->What.find(c.Says), std::string::npos) << file.Problem->What;
  EXPECT_EQ(file.Points.size(), c.Kept) << "the points before the bad line are kept";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadSurveyLines,
    ::testing::Values(
        BadCase{"TooFewFields", "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen\r\n", 3, "5 fields"},
        BadCase{"NoZone", "2027-01-02T10:15:07,0.062,mg/m3,,K,,,,,none,sample\r\n", 3, "time"},
        BadCase{"February30", "2027-02-30T10:15:07Z,0.062,mg/m3,,K,,,,,none,sample\r\n", 3, "time"},
        BadCase{"BothValueAndStatus", "2027-01-02T10:15:07Z,0.062,mg/m3,58,K,,,,,none,sample\r\n", 3, "either"},
        BadCase{"NeitherValueNorStatus", "2027-01-02T10:15:07Z,,mg/m3,,K,,,,,none,sample\r\n", 3, "either"},
        BadCase{"ACommaDecimal", "2027-01-02T10:15:07Z,\"0,062\",mg/m3,,K,,,,,none,sample\r\n", 3, "value"},
        BadCase{"AReadingCodeAsStatus", "2027-01-02T10:15:07Z,,mg/m3,12,K,,,,,none,sample\r\n", 3, "status"},
        BadCase{"LatitudeOutOfRange", "2027-01-02T10:15:07Z,0.1,mg/m3,,K,91,0,,,2d,sample\r\n", 3, "latitude"},
        BadCase{"AFixWithoutPosition", "2027-01-02T10:15:07Z,0.1,mg/m3,,K,,,,,3d,sample\r\n", 3, "latitude"},
        BadCase{"APositionWithoutFix", "2027-01-02T10:15:07Z,0.1,mg/m3,,K,51,0,,,none,sample\r\n", 3, "fix none"},
        BadCase{"AnUnknownFix", "2027-01-02T10:15:07Z,0.1,mg/m3,,K,51,0,,,dgps,sample\r\n", 3, "fix"},
        BadCase{"AnUnknownSource", "2027-01-02T10:15:07Z,0.1,mg/m3,,K,,,,,none,download\r\n", 3, "source"},
        BadCase{"NotUtf8", "2027-01-02T10:15:07Z,0.1,mg/m3,,K\xE9,,,,,none,sample\r\n", 3, "UTF-8"},
        BadCase{"AnOpenQuote", "2027-01-02T10:15:07Z,0.1,mg/m3,,\"K,,,,,none,sample\r\n", 3, "quote"},
        BadCase{"ALineAfterAQuotedLineBreak",
                "2027-01-02T10:15:07Z,0.1,mg/m3,,\"A\r\nB\",,,,,none,sample\r\n2027-01-02T10:15:07Z,0.1\r\n", 5,
                "2 fields", 2}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SurveyFile, AnEmptyFileIsSaidToBeEmptyNotForeign) {
  const SurveyFile file = ParseSurveyFile("");
  ASSERT_TRUE(file.Problem);
  EXPECT_EQ(file.Problem->Line, 1u);
  EXPECT_NE(file.Problem->What.find("empty"), std::string::npos) << file.Problem->What;
}

TEST(SurveyFile, AnotherHeaderIsRefusedAtTheFirstLine) {
  const SurveyFile file = ParseSurveyFile("time,value\r\n1,2\r\n");
  ASSERT_TRUE(file.Problem);
  EXPECT_EQ(file.Problem->Line, 1u);
}

TEST(SurveyFileKind, TellsAnEmptyFileOursAndAForeignOne) {
  EXPECT_EQ(SurveyFileKindOf(""), SurveyFileKind::Empty);
  EXPECT_EQ(SurveyFileKindOf(SurveyHeaderLine()), SurveyFileKind::Survey);
  // Only the header and its line end decide the kind. The unfinished record behind them does not
  // make the file foreign.
  EXPECT_EQ(SurveyFileKindOf(std::string(kSurveyHeader) + "\n2027-"), SurveyFileKind::Survey);
  EXPECT_EQ(SurveyFileKindOf("time,value,unit\r\n"), SurveyFileKind::Foreign);
  // Stricter than ParseSurveyFile, which takes a header without a line end as a survey with no
  // points. Here the line end must be present.
  EXPECT_EQ(SurveyFileKindOf(std::string(kSurveyHeader)), SurveyFileKind::Foreign) << "a header cut short";
  EXPECT_EQ(SurveyFileKindOf("\x01\x02\x03"), SurveyFileKind::Foreign);
}

}  // namespace
}  // namespace vtx
