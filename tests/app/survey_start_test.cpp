// Survey mode's settings checked at start-up, before the terminal is looked
// at: a gpsd address that cannot be used (status 2), a survey file that
// cannot be read or holds something else (status 1, the file left as it
// was). Settings that pass reach the terminal check, which a pipe fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "platform/gps/linux_gps.h"
#include "records/survey_point.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx::test {
namespace {

const std::string kForeign = "name,value\r\nKitchen,0.5\r\n";
const std::string kNoTerminal = "vtx: needs a terminal (standard input and output)\n";

struct SurveyStart {
  const char* Name;
  const char* Arguments;  // the environment's settings and the options
  int Status;
  std::string Stderr;
};
void PrintTo(const SurveyStart& c, std::ostream* os) { *os << c.Name << " (" << c.Arguments << ")"; }

class SurveyStartChecks : public ::testing::TestWithParam<SurveyStart> {};

// In the folder: foreign.csv (another program's CSV), cut.csv (a header cut
// short), empty.csv, survey.csv (the header and nothing else), and a folder.
TEST_P(SurveyStartChecks, AnswerBeforeTheTerminalIsLookedAt) {
  TempDirectory dir;
  WriteFileBytes("foreign.csv", kForeign);
  WriteFileBytes("cut.csv", std::string(kSurveyHeader.substr(0, 20)));
  WriteFileBytes("empty.csv", "");
  WriteFileBytes("survey.csv", SurveyHeaderLine());
  mkdir("folder", 0755);
  const CommandResult r =
      RunCommand(std::string("env -u VTX_SOUND -u VTX_SURVEY -u VTX_GPSD ") + GetParam().Arguments + " </dev/null");
  EXPECT_EQ(r.Status, GetParam().Status);
  EXPECT_EQ(r.Output, GetParam().Stderr);
  // Nothing is written at the start, whatever the file.
  EXPECT_EQ(ReadFileBytes("foreign.csv"), kForeign);
  EXPECT_EQ(ReadFileBytes("empty.csv"), "");
  EXPECT_EQ(ReadFileBytes("survey.csv"), SurveyHeaderLine());
  struct stat st {};
  EXPECT_NE(stat("new.csv", &st), 0) << "a new survey file is made by its first point, not at the start";
}

std::string Vtx(const std::string& arguments) {
  return std::string(VTX_BINARY_DIR) + "/vtx" + (arguments.empty() ? "" : " " + arguments);
}

std::string ForeignMessage(const std::string& name) {
  return "vtx: the survey file " + name + " holds something else: its first line is not \"" +
         std::string(kSurveyHeader) + "\" (the file is left as it is)\n";
}

const std::string kVtxSurveyNew = "VTX_SURVEY=new.csv " + Vtx("");
const std::string kForeignByVariable = "VTX_SURVEY=foreign.csv " + Vtx("");
const std::string kForeignByOption = Vtx("--survey foreign.csv");
const std::string kCutHeader = "VTX_SURVEY=cut.csv " + Vtx("");
const std::string kFolder = "VTX_SURVEY=folder " + Vtx("");
const std::string kNoFolder = "VTX_SURVEY=nowhere/points.csv " + Vtx("");
// No colon, no port, blanks in the name: no HOST:PORT at all.
const std::string kBadGpsdValue = "no such host";
const std::string kBadGpsd = "VTX_GPSD='" + kBadGpsdValue + "' VTX_SURVEY=new.csv " + Vtx("");
const std::string kBadGpsdOutsideSurvey = "VTX_GPSD='" + kBadGpsdValue + "' " + Vtx("");
const std::string kOptionWins = "VTX_SURVEY=foreign.csv " + Vtx("--survey=survey.csv");
const std::string kEmptyVariable = "VTX_SURVEY= " + Vtx("");
const std::string kEmptyFile = "VTX_SURVEY=empty.csv VTX_GPSD=127.0.0.1:1 " + Vtx("");

INSTANTIATE_TEST_SUITE_P(
    Settings, SurveyStartChecks,
    ::testing::Values(SurveyStart{"ANewFileIsFine", kVtxSurveyNew.c_str(), 1, kNoTerminal},
                      SurveyStart{"AnEmptyFileIsFine", kEmptyFile.c_str(), 1, kNoTerminal},
                      SurveyStart{"AnotherProgramsCsvIsRefused", kForeignByVariable.c_str(), 1,
                                  ForeignMessage("foreign.csv")},
                      SurveyStart{"AndSoByTheOption", kForeignByOption.c_str(), 1, ForeignMessage("foreign.csv")},
                      SurveyStart{"AHeaderCutShortIsRefused", kCutHeader.c_str(), 1, ForeignMessage("cut.csv")},
                      SurveyStart{"AFolderCannotBeRead", kFolder.c_str(), 1,
                                  "vtx: cannot read the survey file folder: not a regular file\n"},
                      SurveyStart{"AFileInAFolderThatIsNotThere", kNoFolder.c_str(), 1,
                                  "vtx: cannot read the survey file nowhere/points.csv: no such folder\n"},
                      SurveyStart{"AGpsdAddressThatCannotBeUsed", kBadGpsd.c_str(), 2,
                                  "vtx: " + GpsdAddressProblem(kBadGpsdValue).value_or("(accepted)") + "\n"},
                      SurveyStart{"GpsdIsNotLookedAtOutsideSurveyMode", kBadGpsdOutsideSurvey.c_str(), 1, kNoTerminal},
                      SurveyStart{"TheOptionWinsOverTheVariable", kOptionWins.c_str(), 1, kNoTerminal},
                      SurveyStart{"AnEmptyVariableIsNoSurveyMode", kEmptyVariable.c_str(), 1, kNoTerminal}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx::test
