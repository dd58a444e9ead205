// vtx-report --survey: the points by location against the action level,
// worked out by hand on a small survey (two rooms, one over the level, one
// with a status, a point without a fix), the verdict's edges, and the
// command lines and files it refuses, with what it leaves behind.
#include "report/survey_points.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "report/report_run.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_files.h"

namespace vtx {
namespace {

using test::TempDirectory;

const std::string kHeader =
    "time,value,unit,status,location,latitude,longitude,altitude_m,horizontal_error_m,fix,source\r\n";

// Kitchen: .062 and .080 against .05; Hall: .010, a low battery and a
// reading without a fix; Kitchen again, after Hall, at .041.
const std::string kSurvey =
    kHeader +
    "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,51.5012330,-0.1234500,31.4,17.0,3d,sample\r\n"
    "2027-01-02T10:16:00+01:00,0.010,mg/m3,,Hall,51.5013230,-0.1233000,,,2d,sample\r\n"
    "2027-01-02T10:17:00+01:00,,mg/m3,58,Hall,51.5013230,-0.1233000,,,2d,sample\r\n"
    "2027-01-02T10:18:00+01:00,0.030,mg/m3,,Hall,,,,,none,sample\r\n"
    "2027-01-02T10:19:00+01:00,0.080,mg/m3,,Kitchen,51.5012330,-0.1234500,,,2d,sample\r\n"
    "2027-01-02T10:20:00+01:00,0.041,mg/m3,,Kitchen,51.5012330,-0.1234500,,,2d,sample\r\n";

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// caller goes on to Run. Binary mode keeps "\r\n" as written on platforms that translate line
// ends.
void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// Returns the raw bytes, so a comparison with kSurvey is exact. A file that can't be opened reads
// as "", and the substr(0, 5) checks on PDFs then fail instead of throwing.
std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the report in-process and keeps what it printed. dir_ is declared first, so it is built
// before files_ and destroyed after it; keep that order when adding members.
class SurveyReport : public ::testing::Test {
 protected:
  // Each call starts with empty streams and replaces out_ and err_, so a test with several runs
  // must check one before it makes the next. The version passed here is what HelpAndVersion
  // expects back.
  int Run(const std::vector<std::string>& args) {
    std::ostringstream o, e;
    const int status = RunReport(args, files_, {Paper::A4, "9.8.7"}, o, e);
    out_ = o.str();
    err_ = e.str();
    return status;
  }
  TempDirectory dir_;
  test::TestFiles files_;
  std::string out_, err_;
};

// The count of 6 points is 3 Kitchen readings, 2 Hall readings and 1 Hall status. Hall's .030 has
// no fix, yet it enters the highest and the mean as well as points_without_fix. Readings and
// highest keep the survey's three decimals (0.080), while the level and the means are written
// short (0.05, 0.02).
TEST_F(SurveyReport, JsonGroupsByLocationInTheOrderFirstSeenWithHighestMeanAndVerdict) {
  Write("s.csv", kSurvey);
  ASSERT_EQ(Run({"--survey", "s.csv", "--action-level", ".05", "--json"}), 0) << err_;
  // Kitchen: highest .080, mean (.062 + .080 + .041) / 3 = .061; Hall: one
  // status apart, mean (.010 + .030) / 2 = .02, below.
  EXPECT_EQ(out_, R"({"survey":"s.csv","action_level":0.05,"unit":"mg/m3","points":6,"locations":[)"
                  R"({"location":"Kitchen","readings":[)"
                  R"({"time":"2027-01-02T10:15:07+01:00","value":0.062,"status":null,"note":null,"fix":"3d"},)"
                  R"({"time":"2027-01-02T10:19:00+01:00","value":0.080,"status":null,"note":null,"fix":"2d"},)"
                  R"({"time":"2027-01-02T10:20:00+01:00","value":0.041,"status":null,"note":null,"fix":"2d"}],)"
                  R"("reading_count":3,"status_count":0,"highest":0.080,"mean":0.061,"verdict":"exceeds"},)"
                  R"({"location":"Hall","readings":[)"
                  R"({"time":"2027-01-02T10:16:00+01:00","value":0.010,"status":null,"note":null,"fix":"2d"},)"
                  R"({"time":"2027-01-02T10:17:00+01:00","value":null,"status":58,"note":"Low Battery","fix":"2d"},)"
                  R"({"time":"2027-01-02T10:18:00+01:00","value":0.030,"status":null,"note":null,"fix":"none"}],)"
                  R"("reading_count":2,"status_count":1,"highest":0.030,"mean":0.02,"verdict":"below"}],)"
                  R"("points_without_fix":1})"
                  "\n");
  // Goes with the status 0: a good run leaves the error stream empty.
  EXPECT_EQ(err_, "");
  EXPECT_FALSE(std::filesystem::exists("s.csv.pdf"));  // --json alone makes no PDF
}

// One location's verdict at the edges of the level (.05).
struct VerdictCase {
  // Becomes the end of the test's name, so it must be unique in the list and hold letters, digits
  // or underscores alone, as GoogleTest demands.
  const char* Name;
  std::vector<Level> Values;
  SurveyVerdict Verdict;
  // Empty when the case holds statuses and no number, which is different from a highest or mean of
  // 0.
  std::optional<double> Highest, Mean;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VerdictCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.Name; }

class SurveyVerdicts : public ::testing::TestWithParam<VerdictCase> {};

// Calls SummariseSurvey directly, with no file or command line between. The points share one
// location and one unit, so a single group must come back, and its verdict, highest and mean can
// be held against the case.
TEST_P(SurveyVerdicts, AreHeldAgainstTheLevel) {
  const VerdictCase& c = GetParam();
  std::vector<SurveyPoint> points;
  for (const Level& v : c.Values) {
    // Fix is left at its default, which the summary counts as no fix; the last expectation relies
    // on that.
    SurveyPoint p;
    p.Value = v;
    p.Unit = "ppm";
    p.Location = "Room";
    points.push_back(p);
  }
  const SurveySummary s = SummariseSurvey(points, 0.05);
  // Must be an ASSERT: the lines below index Locations[0].
  ASSERT_EQ(s.Locations.size(), 1u);
  EXPECT_EQ(s.Locations[0].Verdict, c.Verdict);
  // Exact comparison is right here, since the highest is one of the inputs unchanged. The mean is
  // computed and gets a tolerance.
  EXPECT_EQ(s.Locations[0].Highest, c.Highest);
  EXPECT_EQ(s.Locations[0].Mean.has_value(), c.Mean.has_value());
  // Keeps an empty optional from being dereferenced; a mismatch in presence has already been
  // reported by the line above.
  if (c.Mean && s.Locations[0].Mean) {
    EXPECT_NEAR(*s.Locations[0].Mean, *c.Mean, 1e-12);
  }
  // Points with a status and no value count here as well as readings.
  EXPECT_EQ(s.PointsWithoutFix, c.Values.size());
}

// The level itself counts as over: .05 against .05 exceeds, .049 does not. A high-limit status
// exceeds without a number, and beside .002 it leaves highest and mean at .002, as statuses stay
// out of both. Low battery and a saturated sensor decide nothing, so they end as NoReading and not
// as Below.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurveyVerdicts,
    ::testing::Values(
        VerdictCase{"AReadingAtTheLevelExceeds", {Level(0.01), Level(0.05)}, SurveyVerdict::Exceeds, 0.05, 0.03},
        VerdictCase{"JustBelowIsBelow", {Level(0.049), Level(0.01)}, SurveyVerdict::Below, 0.049, 0.0295},
        VerdictCase{"AHighLimitStatusExceedsWithoutAReading",
                    {Level(Status::HighLimit)},
                    SurveyVerdict::Exceeds,
                    std::nullopt,
                    std::nullopt},
        VerdictCase{"AHighLimitStatusBesideLowReadingsExceeds",
                    {Level(0.002), Level(Status::HighLimit)},
                    SurveyVerdict::Exceeds,
                    0.002,
                    0.002},
        VerdictCase{"StatusesAloneGiveNoReading",
                    {Level(Status::LowBattery), Level(Status::SensorSaturated)},
                    SurveyVerdict::NoReading,
                    std::nullopt,
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

// The first two are the same words the JSON carries under "verdict", so a change here changes that
// output too.
TEST(SurveyVerdictNames, AreTheWordsTheReportGives) {
  EXPECT_EQ(SurveyVerdictName(SurveyVerdict::Exceeds), "exceeds");
  EXPECT_EQ(SurveyVerdictName(SurveyVerdict::Below), "below");
  EXPECT_EQ(SurveyVerdictName(SurveyVerdict::NoReading), "no reading");
}

struct UsageCase {
  const char* Name;
  std::vector<std::string> Args;
  // Matched as the start of the message, so a case may give a shortened text such as
  // "--action-level must be".
  std::string Message;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.Name; }

// SurveyReport already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SurveyReportUsage : public SurveyReport, public ::testing::WithParamInterface<UsageCase> {};

// The survey is a good one and RUN.001 exists, so the refusal has to come from the command line
// and not from a file that can't be opened.
TEST_P(SurveyReportUsage, IsRefusedWithStatus2AndNothingWritten) {
  Write("s.csv", kSurvey);
  Write("RUN.001", "");
  EXPECT_EQ(Run(GetParam().Args), 2);
  EXPECT_EQ(out_, "");
  // rfind with position 0 looks at the start of the text alone, so this is a starts-with check.
  EXPECT_EQ(err_.rfind("vtx-report: " + GetParam().Message, 0), 0u) << err_;
  EXPECT_NE(err_.find("usage: vtx-report --survey FILE --action-level L"), std::string::npos) << err_;
  EXPECT_FALSE(std::filesystem::exists("s.csv.pdf"));
}

// "inf" and "nan" are texts the standard number parsers accept, and nan also passes a plain "<= 0"
// test, so both have their own case. ".05mg" starts with a good number and must still be refused
// for what follows it. Some cases use the "--option=value" form, so both spellings are covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurveyReportUsage,
    ::testing::Values(
        UsageCase{"NoActionLevel", {"--survey", "s.csv"}, "--survey needs --action-level L"},
        UsageCase{"LevelZero", {"--survey", "s.csv", "--action-level", "0"}, "--action-level must be a number above 0"},
        UsageCase{"LevelNegative",
                  {"--survey", "s.csv", "--action-level=-1"},
                  "--action-level must be a number above 0"},
        UsageCase{"LevelNotANumber", {"--survey", "s.csv", "--action-level", "high"}, "--action-level must be"},
        UsageCase{"LevelWithAUnit", {"--survey", "s.csv", "--action-level", ".05mg"}, "--action-level must be"},
        UsageCase{"LevelInfinite", {"--survey", "s.csv", "--action-level", "inf"}, "--action-level must be"},
        UsageCase{"LevelNotANumberAtAll", {"--survey", "s.csv", "--action-level", "nan"}, "--action-level must be"},
        UsageCase{"LevelWithoutAValue", {"--survey", "s.csv", "--action-level"}, "--action-level needs a value"},
        UsageCase{"WithADataFile",
                  {"RUN.001", "--survey", "s.csv", "--action-level", ".05"},
                  "--survey reports its one file and takes no data file: RUN.001"},
        UsageCase{"WithALimit",
                  {"--survey", "s.csv", "--action-level", ".05", "--limit", ".05"},
                  "--limit belongs to the report of data files"},
        UsageCase{"WithShiftLimits",
                  {"--survey", "s.csv", "--action-level", ".05", "--twa=.025"},
                  "--twa belongs to the report of data files"},
        UsageCase{"TwoSurveys",
                  {"--survey", "s.csv", "--survey", "t.csv", "--action-level", ".05"},
                  "--survey names one survey file"},
        UsageCase{"ABadPaper",
                  {"--survey", "s.csv", "--action-level", ".05", "--paper", "a5"},
                  "--paper must be a4 or letter: a5"},
        UsageCase{"AnUnknownOption", {"--survey", "s.csv", "--action-level", ".05", "--map"}, "unknown option --map"}),
    [](const auto& info) { return std::string(info.param.Name); });

// It is --survey that makes --action-level known; without it the option is refused with status 2,
// although its value is a good one.
TEST_F(SurveyReport, ActionLevelWithoutASurveyIsTheDataReportsUnknownOption) {
  EXPECT_EQ(Run({"--action-level", ".05", "RUN.001"}), 2);
  EXPECT_NE(err_.find("unknown option --action-level"), std::string::npos) << err_;
}

struct BadSurveyCase {
  const char* Name;
  std::string Text;
  // The middle of the message alone: the test puts the program and file name before it and "; no
  // report made" after it.
  std::string Message;
  // 1 when the file is malformed or holds no point, 2 when its points can't be held against a
  // single level.
  int Status;
};
void PrintTo(const BadSurveyCase& c, std::ostream* os) { *os << c.Name; }

class SurveyReportBadFile : public SurveyReport, public ::testing::WithParamInterface<BadSurveyCase> {};

// Asks for JSON and a PDF together, so that a bad survey is shown to leave neither. The error text
// is compared whole, so nothing more may be printed.
TEST_P(SurveyReportBadFile, MakesNoReport) {
  const BadSurveyCase& c = GetParam();
  Write("s.csv", c.Text);
  EXPECT_EQ(Run({"--survey", "s.csv", "--action-level", ".05", "--json", "-o", "out.pdf"}), c.Status);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "vtx-report: s.csv: " + c.Message + "; no report made\n");
  EXPECT_FALSE(std::filesystem::exists("out.pdf"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurveyReportBadFile,
    ::testing::Values(BadSurveyCase{"ABadLineIsNamed",
                                    kHeader + "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,,,,,none,sample\r\n"
                                              "2027-01-02T10:16:07+01:00,0.062,mg/m3,,Kitchen,,,,,gps,sample\r\n",
                                    "line 3 fix \"gps\" is not none, 2d or 3d", 1},
                      BadSurveyCase{"AForeignFile", "date,reading\r\n1,2\r\n", "line 1 is not the survey file's header",
                                    1},
                      BadSurveyCase{"TheHeaderAlone", kHeader, "holds no point", 1},
                      BadSurveyCase{"TwoUnits",
                                    kHeader + "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,,,,,none,sample\r\n"
                                              "2027-01-02T10:16:07+01:00,0.062,ppm,,Kitchen,,,,,none,sample\r\n",
                                    "the points are in mg/m3 and ppm, and one action level holds for one unit", 2}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SurveyReport, AMissingSurveyIsNamedWithTheCause) {
  EXPECT_EQ(Run({"--survey", "none.csv", "--action-level", ".05"}), 1);
  EXPECT_EQ(err_, "vtx-report: none.csv: no such file; no report made\n");
}

// Three runs on one directory, in an order that matters: the first makes the default PDF beside
// the survey, the second aims -o at the survey and must fail, and the third reuses the survey that
// the second left whole.
TEST_F(SurveyReport, ThePdfGoesBesideTheSurveyAndNeverOverAFileThatIsNoPdf) {
  Write("s.csv", kSurvey);
  ASSERT_EQ(Run({"--survey=s.csv", "--action-level=.05"}), 0) << err_;
  EXPECT_EQ(Read("s.csv.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(out_, "");
  // A slip of -o onto the survey itself costs no point.
  EXPECT_EQ(Run({"--survey", "s.csv", "--action-level", ".05", "-o", "s.csv"}), 1);
  EXPECT_EQ(err_, "vtx-report: s.csv: exists and is not a PDF; not replaced\n");
  // Compared byte for byte, so truncating the file before refusing would be caught.
  EXPECT_EQ(Read("s.csv"), kSurvey);
  // With --json and -o: both.
  ASSERT_EQ(Run({"--survey", "s.csv", "--action-level", ".05", "--json", "-o", "plan.pdf"}), 0) << err_;
  EXPECT_EQ(out_.rfind("{\"survey\":\"s.csv\"", 0), 0u) << out_;
  EXPECT_EQ(Read("plan.pdf").substr(0, 5), "%PDF-");
}

// Help and version are answered before the command line is judged: here --survey has no action
// level, and s.csv was never written, yet the status is 0.
TEST_F(SurveyReport, HelpAndVersion) {
  EXPECT_EQ(Run({"--survey", "s.csv", "--help"}), 0);
  EXPECT_NE(out_.find("--action-level L the level"), std::string::npos) << out_;
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("vtx-report --survey FILE --action-level L"), std::string::npos) << out_;
  EXPECT_EQ(Run({"--survey=s.csv", "--version"}), 0);
  EXPECT_EQ(out_, "vtx-report 9.8.7\n");
}

}  // namespace
}  // namespace vtx
