// Survey mode in the real program against the real simulator: a sample
// stored with the location typed (UTF-8 through the terminal) and no fix,
// as no gpsd answers on the port VTX_GPSD names; ESC storing nothing; a
// survey file of another program's refused at the start; a survey file on
// a full disk; and a sampling run's readings as a track (in real time, so
// its suite is named Slow*).
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "records/survey_point.h"
#include "records/value_field.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/loopback.h"

namespace vtx::test {
namespace {

// The same reading or status, to the thousandths the survey file keeps.
bool SameLevel(Level a, Level b) { return a.IsStatus() == b.IsStatus() && std::abs(a.Value() - b.Value()) < 1e-6; }

class SurveyE2eTest : public E2eTest {
 protected:
  // The program in survey mode against the simulator, its points in file
  // (in the program's folder unless a path says otherwise), gpsd asked on a
  // port where none is.
  TmuxSession& StartSurvey(const SimProcess& sim, const std::string& file = "survey.csv") {
    return Start({"VTX_ADAPTER=none", "VTX_COM2=" + sim.Pty(), "VTX_SURVEY=" + file,
                  "VTX_GPSD=127.0.0.1:" + std::to_string(FreeLoopbackPort())});
  }

  // From the title through the Operate menu to the location question of
  // Take One Sample.
  ::testing::AssertionResult AskedForTheLocation() {
    if (auto ok = PassTitle(); !ok) return ok;
    Choose(0);
    if (!Session().WaitUntil(OperateMenuShown)) return ::testing::AssertionFailure() << "no Operate menu\n" << Dump();
    Choose(1);
    if (!Session().WaitFor("Location:")) return ::testing::AssertionFailure() << "no question\n" << Dump();
    return ::testing::AssertionSuccess();
  }
};

TEST_F(SurveyE2eTest, ASampleIsStoredWithTheLocationTypedAndNoFixWithoutGpsd) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = StartSurvey(sim);
  ASSERT_TRUE(AskedForTheLocation());
  // The result line stands in its box while the question is asked.
  EXPECT_EQ(t.Cells(12, 33, 36), SimReadingField(1)) << Dump();
  EXPECT_EQ(Columns(t.Screen()[24], 10, 31), "No GPS fix  Location: ") << Dump();
  t.Type("Küche 2");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Stored: Küche 2")) << Dump();
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();

  const std::string text = ReadFile(PathOf("survey.csv"));
  ASSERT_EQ(text.rfind(SurveyHeaderLine(), 0), 0u) << text;
  const SurveyFile file = ParseSurveyFile(text);
  ASSERT_EQ(file.Problem, std::nullopt) << text;
  ASSERT_EQ(file.Points.size(), 1u) << text;
  const SurveyPoint& p = file.Points[0];
  EXPECT_EQ(p.Location, "Küche 2");
  EXPECT_TRUE(SameLevel(p.Value, DecodeValueField(SimReadingField(1)).Value)) << text;
  EXPECT_EQ(p.Unit, "mg/m3");
  EXPECT_EQ(p.Position, std::nullopt);
  EXPECT_EQ(p.Source, SurveySource::Sample);
  EXPECT_NE(text.find(",none,sample\r\n"), std::string::npos) << text;
}

TEST_F(SurveyE2eTest, EscStoresNothing) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = StartSurvey(sim);
  ASSERT_TRUE(AskedForTheLocation());
  t.Type("Hall");
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(OperateMenuShown)) << Dump();
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();
  EXPECT_FALSE(std::filesystem::exists(PathOf("survey.csv")));
}

TEST_F(SurveyE2eTest, AFileOfAnotherProgramIsRefusedAtTheStartAndLeftAsItIs) {
  const std::string foreign = "name,value\r\nKitchen,0.5\r\n";
  std::ofstream(PathOf("survey.csv"), std::ios::binary) << foreign;
  SimProcess sim;
  TmuxSession& t = StartSurvey(sim);
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  EXPECT_EQ(status, 1);
  const ScreenLines lines = t.Screen();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("vtx: the survey file survey.csv holds something else: its first line is not", 0), 0u)
      << Dump();
  EXPECT_EQ(ReadFile(PathOf("survey.csv")), foreign);
  EXPECT_TRUE(TerminalGivenBack());
}

// The survey file on a file system that is full (a tmpfs of one page,
// filled): the append fails, the screen says why, nothing is left half
// written, and the program goes on. Mounting needs the right to; without
// it the test is skipped.
class SurveyFullDiskE2eTest : public SurveyE2eTest {
 protected:
  void SetUp() override {
    full_ = PathOf("full");
    std::filesystem::create_directory(full_);
    if (std::system(("mount -t tmpfs -o size=4k tmpfs " + full_ + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "no tmpfs can be mounted here";
    mounted_ = true;
    std::ofstream(full_ + "/fill", std::ios::binary) << std::string(4096, '\0');
  }
  void TearDown() override {
    SurveyE2eTest::TearDown();  // the program first: it may hold the file open
    if (mounted_ && std::system(("umount " + full_).c_str()) != 0) ADD_FAILURE() << "cannot unmount " << full_;
  }
  std::string full_;
  bool mounted_ = false;
};

TEST_F(SurveyFullDiskE2eTest, APointThatCannotBeStoredIsSaidAndTheProgramGoesOn) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = StartSurvey(sim, full_ + "/survey.csv");
  ASSERT_TRUE(AskedForTheLocation());
  t.Type("Kitchen");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Error Writing File: survey.csv: no room: the disk is full")) << Dump();
  EXPECT_EQ(t.Screen()[24].find("Stored"), std::string::npos);
  t.Send("x");
  ASSERT_TRUE(t.WaitUntil(OperateMenuShown)) << Dump();
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();
  // Whole or absent: the file the append made holds nothing.
  EXPECT_EQ(ReadFile(full_ + "/survey.csv"), "");
}

// A sampling run in survey mode: each reading is a point of the track, its
// location the data file's name, after the reading is in the data file.
// The second reading comes a minute after the first, on the wall clock.
class SlowSurveyE2eTest : public SurveyE2eTest {};

TEST_F(SlowSurveyE2eTest, ARunsReadingsAreATrack) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = Start({"VTX_COM2=" + sim.Pty(), "VTX_SURVEY=track.csv",
                          "VTX_GPSD=127.0.0.1:" + std::to_string(FreeLoopbackPort())});
  ASSERT_TRUE(PassTitle());
  Choose(0);
  ASSERT_TRUE(t.WaitUntil(OperateMenuShown)) << Dump();
  Choose(0);
  ASSERT_TRUE(AnswerRunQuestions("0"));
  // Two readings: the first at once, the next a minute later; the bound is
  // a guard against a hang, not a timing.
  const auto twoPoints = [this](const ScreenLines&) {
    const std::string text = ReadFile(PathOf("track.csv"));
    return ParseSurveyFile(text).Points.size() >= 2;
  };
  ASSERT_TRUE(t.WaitUntil(twoPoints, 150)) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Test HALTED: <ESC>= Done | P= Print Graph")) << Dump();
  t.Send("Escape");
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();

  const SurveyFile track = ParseSurveyFile(ReadFile(PathOf("track.csv")));
  ASSERT_EQ(track.Problem, std::nullopt);
  ASSERT_EQ(track.Points.size(), 2u);
  const std::string data = ReadFile(PathOf("RUN.001"));
  ASSERT_EQ(data.size(), 12u);
  DataSet set(2);
  DecodeRecords(data, set);
  for (std::size_t i = 0; i < 2; ++i) {
    const SurveyPoint& p = track.Points[i];
    const DataRecord& r = set.Records[i + 1];
    EXPECT_EQ(p.Location, "RUN.001");
    EXPECT_EQ(p.Source, SurveySource::Run);
    EXPECT_EQ(p.Position, std::nullopt);
    EXPECT_TRUE(SameLevel(p.Value, DecodeValueField(SimReadingField(static_cast<int>(i) + 1)).Value))
        << "point " << i + 1;
    EXPECT_NEAR(DecodeReading(r.Value), p.Value.Value(), 1e-6) << "point " << i + 1;
    // The data file keeps its seconds in steps of two.
    EXPECT_EQ(RecordTime(r).Minute, p.Time.Minute) << "point " << i + 1;
    EXPECT_EQ(RecordTime(r).Second, p.Time.Second / 2 * 2) << "point " << i + 1;
  }
}

}  // namespace
}  // namespace vtx::test
