// vtx-export --survey: the points of a survey file in the file's one CSV
// form whatever a hand did to it, as JSON lines, and as a GeoJSON
// FeatureCollection that python's json module reads back in RFC 7946's
// shape; the points without a fix left out and counted; a bad file named
// with its line and nothing written; and the command lines it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>

#include "export/export_run.h"
#include "records/survey_point.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_files.h"

namespace vtx {
namespace {

using test::TempDirectory;

// Drives the exporter from a command line to its exact output bytes. A test writes its input under
// a bare name, hands RunExport an argument list through Run, then compares the status, out_ and
// err_. The statuses asserted are 0 for a finished export or the help, 1 for a file that cannot be
// read or parsed, and 2 for a refused command line. One test starts the built program through a
// shell instead, and two hand the output to python as a second reader. The header here carries no
// line end, so every test input picks its own.
const std::string kHeader =
    "time,value,unit,status,location,latitude,longitude,altitude_m,horizontal_error_m,fix,source";

// The temporary stream is flushed and closed at the end of the statement, so a Run that follows
// sees the whole file. An existing file of that name is replaced, which lets a loop reuse s.csv.
// Binary mode keeps \r\n and \n exactly as given.
void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// A survey as a hand leaves it: LF line ends, a location quoted that needs
// no quotes, short decimals, a Z zone, and one with a comma.
const std::string kHandEdited =
    kHeader +
    "\n"
    "2027-01-02T10:15:07+01:00,.062,mg/m3,,\"Kitchen\",51.501233,-0.12345,31.4,17,3d,sample\n"
    "2027-01-02T10:20:00Z,,mg/m3,58,\"Shop 3, \"\"Ouro\"\"\",,,,,none,sample\n"
    "2027-01-02T10:25:30-05:30,0.05,mg/m3,,Hall,-33.9,18.4,,,2d,run";

class SurveyExport : public ::testing::Test {
 protected:
  // Runs the exporter inside the test process with fresh streams, so out_ and err_ hold the last
  // call's output only and Run can be called in a loop.
  int Run(const std::vector<std::string>& args) {
    std::ostringstream o, e;
    const int status = RunExport(args, files_, o, e);
    out_ = o.str();
    err_ = e.str();
    return status;
  }
  // Tests write by bare name and read the same files back through PathOf, so they rely on this
  // directory being the working directory for as long as the fixture lives. It is declared first,
  // hence built before the other members and destroyed after them.
  TempDirectory dir_;
  test::TestFiles files_;
  std::string out_, err_;
};

TEST_F(SurveyExport, CsvComesOutInTheFilesOneFormWhateverTheInputsLineEnds) {
  // The one form, field by field: .062 gains its leading zero, 0.05 becomes 0.050, 51.501233 is
  // filled to seven decimals and 17 to one. Z turns into +00:00 while other offsets stay as they
  // are. Kitchen loses its quotes; Shop 3 keeps them for its comma and inner quotes. The last line
  // gains the line end that the input lacks.
  const std::string normal =
      kHeader +
      "\r\n"
      "2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,51.5012330,-0.1234500,31.4,17.0,3d,sample\r\n"
      "2027-01-02T10:20:00+00:00,,mg/m3,58,\"Shop 3, \"\"Ouro\"\"\",,,,,none,sample\r\n"
      "2027-01-02T10:25:30-05:30,0.050,mg/m3,,Hall,-33.9000000,18.4000000,,,2d,run\r\n";
  std::string crlf;
  // No quoted field of the input holds a line break, so every \n here is the end of a line.
  for (char c : kHandEdited) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const auto& [name, input] :
       {std::pair{"lf", kHandEdited}, std::pair{"crlf", crlf}, std::pair{"normal", normal}}) {
    Write("s.csv", input);
    ASSERT_EQ(Run({"--survey", "s.csv"}), 0) << name << ": " << err_;
    EXPECT_EQ(out_, normal) << name;
    EXPECT_EQ(err_, "") << name;
  }
  // What comes out is a survey file again, the same when exported once more.
  Write("again.csv", normal);
  ASSERT_EQ(Run({"--survey=again.csv"}), 0) << err_;
  EXPECT_EQ(out_, normal);
}

// The comparison is of text, so it also pins the digits: 0.050 and 51.5012330 keep the zeros of
// the CSV form, which a check on parsed numbers would miss.
TEST_F(SurveyExport, JsonLinesGiveEveryFieldNumbersAsNumbersAndNullWhereEmpty) {
  Write("s.csv", kHandEdited);
  ASSERT_EQ(Run({"--json", "--survey", "s.csv"}), 0) << err_;
  EXPECT_EQ(out_,
            R"({"time":"2027-01-02T10:15:07+01:00","value":0.062,"unit":"mg/m3","status":null,"location":"Kitchen",)"
            R"("latitude":51.5012330,"longitude":-0.1234500,"altitude_m":31.4,"horizontal_error_m":17.0,)"
            R"("fix":"3d","source":"sample"})"
            "\n"
            R"({"time":"2027-01-02T10:20:00+00:00","value":null,"unit":"mg/m3","status":58,)"
            R"("location":"Shop 3, \"Ouro\"","latitude":null,"longitude":null,"altitude_m":null,)"
            R"("horizontal_error_m":null,"fix":"none","source":"sample"})"
            "\n"
            R"({"time":"2027-01-02T10:25:30-05:30","value":0.050,"unit":"mg/m3","status":null,"location":"Hall",)"
            R"("latitude":-33.9000000,"longitude":18.4000000,"altitude_m":null,"horizontal_error_m":null,)"
            R"("fix":"2d","source":"run"})"
            "\n");
  // Each line is JSON to another reader too.
  Write("lines.json", out_);
  // The \n escapes become real line breaks inside the single quotes, giving python a program of
  // three lines. It prints ok only after the loop has parsed every line; a bad one raises before
  // that.
  const test::CommandResult read = test::RunCommand(
      "timeout 60 python3 -c 'import json,sys\nfor l in open(sys.argv[1]): json.loads(l)\nprint(\"ok\")' " +
      test::ShellQuote(dir_.PathOf("lines.json")));
  EXPECT_EQ(read.Output, "ok\n");
}

// The GeoJSON as a GIS reads it: python's json module, and RFC 7946's
// shape checked member by member.
constexpr const char* kGeoJsonCheck = R"py(
import json, sys
doc = json.load(open(sys.argv[1]))
assert doc["type"] == "FeatureCollection", doc["type"]
assert "crs" not in doc, "a crs member"
assert isinstance(doc["features"], list)
for f in doc["features"]:
    assert f["type"] == "Feature", f
    g = f["geometry"]
    assert g["type"] == "Point", g
    c = g["coordinates"]
    assert len(c) == 2 and all(isinstance(n, (int, float)) for n in c), c
    assert -180 <= c[0] <= 180 and -90 <= c[1] <= 90, c
    p = f["properties"]
    assert set(p) == {"time", "value", "unit", "status", "location", "fix", "source"}, sorted(p)
    assert p["fix"] in ("2d", "3d"), p
for f in doc["features"]:
    c = f["geometry"]["coordinates"]
    print(f["properties"]["location"], c[0], c[1], f["properties"]["value"], f["properties"]["status"])
)py";

// Of the three points, Shop 3 has fix none and is dropped, and the notice on the error stream
// leaves the status at 0. Kitchen has an altitude of 31.4, yet the script insists on two
// coordinates and on properties without altitude or error. Python prints floats in their shortest
// form, so 0.050 comes back as 0.05.
TEST_F(SurveyExport, GeoJsonIsOneFeatureCollectionOfThePointsWithAFixLongitudeFirst) {
  Write("s.csv", kHandEdited);
  ASSERT_EQ(Run({"--survey", "s.csv", "--geojson"}), 0) << err_;
  EXPECT_EQ(err_, "vtx-export: s.csv: 1 point without a GPS fix left out of the GeoJSON\n");
  Write("s.geojson", out_);
  Write("check.py", kGeoJsonCheck);
  const test::CommandResult r =
      test::RunCommand("timeout 60 python3 check.py " + test::ShellQuote(dir_.PathOf("s.geojson")));
  EXPECT_EQ(r.Status, 0) << r.Output << out_;
  // Kitchen at 51.501233 N, 0.12345 W: [longitude, latitude].
  EXPECT_EQ(r.Output, "Kitchen -0.12345 51.501233 0.062 None\nHall 18.4 -33.9 0.05 None\n") << out_;
}

// The survey is named relatively, so the child process must inherit the fixture's working
// directory. Standard input comes from /dev/null, which keeps the program from waiting on a
// terminal.
TEST_F(SurveyExport, TheBuiltProgramGivesTheKitchensPointToAGis) {
  Write("survey.csv",
        kHeader + "\r\n2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,51.5012330,-0.1234500,,17.0,2d,sample\r\n");
  const test::CommandResult r =
      test::RunCommandStdout("timeout 60 " + test::ShellQuote(std::string(VTX_BINARY_DIR) + "/vtx-export") +
                             " --survey survey.csv --geojson </dev/null");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Output,
            "{\"type\":\"FeatureCollection\",\"features\":[\n"
            R"({"type":"Feature","geometry":{"type":"Point","coordinates":[-0.1234500,51.5012330]},)"
            R"("properties":{"time":"2027-01-02T10:15:07+01:00","value":0.062,"unit":"mg/m3","status":null,)"
            R"("location":"Kitchen","fix":"2d","source":"sample"}})"
            "\n]}\n");
}

// The second point has a value and is still left out: the fix alone decides. With no features the
// brackets close on the same line, and the notice takes the plural.
TEST_F(SurveyExport, GeoJsonOfASurveyWithoutAnyFixIsAnEmptyCollection) {
  Write("s.csv", kHeader +
                     "\r\n2027-01-02T10:20:00Z,,ppm,58,Cellar,,,,,none,sample\r\n"
                     "2027-01-02T10:21:00Z,0.010,ppm,,Cellar,,,,,none,sample\r\n");
  ASSERT_EQ(Run({"--survey", "s.csv", "--geojson"}), 0) << err_;
  EXPECT_EQ(out_, "{\"type\":\"FeatureCollection\",\"features\":[]}\n");
  EXPECT_EQ(err_, "vtx-export: s.csv: 2 points without a GPS fix left out of the GeoJSON\n");
}

// Message is only what follows the file's name in the error line. Name becomes part of the test's
// name, so it must be unique in the suite and made of letters and digits.
struct BadFileCase {
  const char* Name;
  std::string Text;
  std::string Message;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.Name; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one SurveyExport already has.
class SurveyExportBadFile : public SurveyExport, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(SurveyExportBadFile, IsNamedWithItsLineAndNothingIsWritten) {
  const BadFileCase& c = GetParam();
  Write("s.csv", c.Text);
  // Here "--" is a marker for the plain CSV form and is not passed on to the exporter.
  for (const char* form : {"--json", "--geojson", "--"}) {
    std::vector<std::string> args = {"--survey", "s.csv"};
    if (std::string(form) != "--") args.push_back(form);
    EXPECT_EQ(Run(args), 1) << form;
    EXPECT_EQ(out_, "") << form;
    EXPECT_EQ(err_, "vtx-export: s.csv: " + c.Message + "\n") << form;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurveyExportBadFile,
    ::testing::Values(
        BadFileCase{"ABadThirdLine",
                    kHeader + "\r\n2027-01-02T10:15:07+01:00,0.062,mg/m3,,Kitchen,,,,,none,sample\r\n"
                              "2027-01-02T10:16:07+01:00,0.062,mg/m3,,Kitchen,,,,none,sample\r\n",
                    "line 3 has 10 fields, not 11; nothing exported"},
        BadFileCase{"AForeignHeader", "date,reading\r\n", "line 1 is not the survey file's header; nothing exported"},
        BadFileCase{"AQuoteLeftOpen", kHeader + "\n2027-01-02T10:15:07Z,0.062,mg/m3,,\"Kitchen,,,,,none,sample\n",
                    "line 2 has a quote that is not closed where it should be; nothing exported"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SurveyExport, AMissingFileIsNamedWithTheCause) {
  EXPECT_EQ(Run({"--survey", "none.csv"}), 1);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "vtx-export: none.csv: no such file\n");
}

struct UsageCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string Message;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.Name; }

class SurveyExportUsage : public SurveyExport, public ::testing::WithParamInterface<UsageCase> {};

// s.csv exists and is well formed, so the refusal can only come from the arguments.
TEST_P(SurveyExportUsage, IsRefusedWithStatus2AndNothingWritten) {
  Write("s.csv", kHandEdited);
  EXPECT_EQ(Run(GetParam().Args), 2);
  EXPECT_EQ(out_, "");
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix;
  // the usage text may follow it.
  EXPECT_EQ(err_.rfind("vtx-export: " + GetParam().Message + "\n", 0), 0u) << err_;
  EXPECT_NE(err_.find("usage: vtx-export"), std::string::npos) << err_;
}

// The --png case puts the other option first, to show that order does not matter. Twice repeats
// the same file name and is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurveyExportUsage,
    ::testing::Values(
        UsageCase{"WithADataFile",
                  {"--survey", "s.csv", "RUN.001"},
                  "--survey exports its one file and takes no data file: RUN.001"},
        UsageCase{"WithAlarms", {"--survey", "s.csv", "--alarms"}, "--survey cannot go with --alarms or --png"},
        UsageCase{"WithPng", {"--png", "--survey", "s.csv"}, "--survey cannot go with --alarms or --png"},
        UsageCase{"WithoutAName", {"--survey"}, "--survey needs a file name"},
        UsageCase{"WithAnEmptyName", {"--survey="}, "--survey needs a file name"},
        UsageCase{"Twice", {"--survey", "s.csv", "--survey", "s.csv"}, "--survey names one survey file"},
        UsageCase{"JsonAndGeoJson",
                  {"--survey", "s.csv", "--json", "--geojson"},
                  "--json and --geojson are two forms: choose one"},
        UsageCase{"GeoJsonOfDataFiles",
                  {"--geojson", "RUN.001"},
                  "--geojson writes survey files only, with --survey FILE"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Status 1 with a missing file, not 2 with the usage, shows that the word was taken as a name and
// not as the option.
TEST_F(SurveyExport, AFileNamedSurveyAfterTheEndOfOptionsIsADataFile) {
  EXPECT_EQ(Run({"--", "--survey"}), 1);
  EXPECT_NE(err_.find("vtx-export: --survey: no such file"), std::string::npos) << err_;
}

TEST_F(SurveyExport, HelpTellsTheSurveyForms) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("vtx-export --survey FILE [--json | --geojson]"), std::string::npos) << out_;
}

}  // namespace
}  // namespace vtx
