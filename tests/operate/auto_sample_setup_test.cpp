// The run's set-up: the questions, their validation, and the runs that never
// reach the graph.
#include <gtest/gtest.h>

#include "tests/operate/auto_sample_support.h"
#include "ui/colors.h"
#include "ui/toolkit.h"
#include "tests/support/config_bytes.h"

namespace vtx {
namespace {

using namespace test;

// Drives AutoSampleRun through its questions and checks where it comes to rest: on the graph, at
// an open question, or at a message waiting for a key. Clock, faults and scripted keys are put
// into a new World before the call, because the run uses them up as it goes. The way the call ends
// is part of the result: TimeLimitReached means the virtual clock hit its limit, ScriptEnded that
// a key was still awaited when the script ran out, and a plain return that the run left by itself.
// Screen, port and instrument are read afterwards.
class AutoSampleSetup : public ScenarioTest {};

// Answers the questions, then stops on the graph screen before the first
// reading is due (14:07:10 is on no grid of 5, 15 or 60 minutes).
void RunToGraph(World& w, const RunAnswers& a) {
  PrepareGraphics(w);
  w.host.SetTime(2026, 12, 22, 14, 7, 10);
  TypeAnswers(w, a);
  // The limit falls at 14:07:30. The earliest grid time among the intervals used here is 14:10,
  // 170 seconds after the start, so the panel shows the settings alone.
  w.host.LimitTimeTo(20);
  EXPECT_THROW(AutoSampleRun(w.ctx), TimeLimitReached);
  // A failed ASSERT leaves just this helper; the calling test goes on to its own checks.
  ASSERT_TRUE(w.ctx.graphics.Active());
}

// The panel texts are compared at fixed widths of 8, 10 and 6 characters, so the padding blanks
// are part of the expected value.
struct SetupCase {
  RunAnswers Answers;
  std::string IntervalText;  // row 18, column 71
  std::string SummaryText;   // row 6, column 71
  std::string AlarmText;     // row 21, column 72
  std::string AxisTitle;     // row 24
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SetupCase.
void PrintTo(const SetupCase& c, std::ostream* os) {
  *os << "interval '" << c.Answers.Interval << "' summary '" << c.Answers.Summary << "' period '" << c.Answers.Period
      << "' alarm '" << c.Answers.Alarm << "'";
}

class AutoSampleValidation : public ScenarioTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(AutoSampleValidation, TheGraphPanelShowsTheValidatedSettings) {
  const SetupCase& c = GetParam();
  World w;
  RunToGraph(w, c.Answers);
  EXPECT_EQ(GraphText(w, 18, 71, 8), c.IntervalText);
  EXPECT_EQ(GraphText(w, 6, 71, 10), c.SummaryText);
  EXPECT_EQ(GraphText(w, 21, 72, 6), c.AlarmText);
  // The title's column follows from its length, so a title of another length would be read from
  // another place.
  const int title = CentredColumn(static_cast<int>(c.AxisTitle.size())).Value();
  EXPECT_EQ(GraphText(w, 24, title, static_cast<int>(c.AxisTitle.size())), c.AxisTitle);
}

// Interval 0 or a non-number becomes 15, 75 is cut to 60 and -5 loses its sign; alarm 80 is
// likewise cut to 50.000. An unknown or empty period gives the same axis title as "hour".
INSTANTIATE_TEST_SUITE_P(
    Answers, AutoSampleValidation,
    ::testing::Values(SetupCase{{.Interval = "0", .Summary = "0", .Period = "hour", .Alarm = "0"},
                                " 15  min",
                                "continuous",
                                " none ",
                                "Minutes"},
                      SetupCase{{.Interval = "x", .Summary = "5", .Period = "Day", .Alarm = ".05"},
                                " 15  min",
                                " 5  min   ",
                                " 0.050",
                                "Hours"},
                      SetupCase{{.Interval = "75", .Summary = "75", .Period = "WEEK", .Alarm = "80"},
                                " 60  min",
                                " 60  min  ",
                                "50.000",
                                "Date"},
                      SetupCase{{.Interval = "-5", .Summary = "-5", .Period = "surv", .Alarm = "-1.5"},
                                " 5  min ",
                                " 5  min   ",
                                " 1.500",
                                "Samples"},
                      // A non-number alarm level is 0: checking off.
                      SetupCase{{.Interval = "5", .Summary = "15", .Period = "year", .Alarm = "abc"},
                                " 5  min ",
                                " 15  min  ",
                                " none ",
                                "Minutes"},
                      SetupCase{{.Interval = "5", .Summary = "15", .Period = "", .Alarm = "0"},
                                " 5  min ",
                                " 15  min  ",
                                " none ",
                                "Minutes"}));

TEST_F(AutoSampleSetup, TheAlarmPromptNamesTheRangeAndUnitsOfTheInstrumentType) {
  for (int type : {726, 548}) {
    SCOPED_TRACE(type);
    World w;
    PrepareGraphics(w);
    w.ctx.config = test::WithInstrumentType(w.ctx.config, type);
    // Four answers are typed for five questions, so the script runs out with the alarm prompt
    // still on the screen.
    for (const char* answer : {"run", "5", "5", "hour"}) {
      w.host.Type(answer);
      w.host.PressEnter();
    }
    EXPECT_THROW(AutoSampleRun(w.ctx), ScriptEnded);
    const std::string prompt =
        type == 548 ? "Enter Alarm level (.000-50) ppm:" : "Enter Alarm level (.000-.999) mg/m3:";
    EXPECT_EQ(w.FindRow(prompt), 11);
  }
}

// ESC in the file name or in any of the four questions returns at once:
// nothing is sent to the instrument and the screen stays in text mode.
TEST_F(AutoSampleSetup, EscInAnyQuestionReturns) {
  // The last answer is never typed: its place in the list makes the loop reach the alarm question.
  // With cancelled = 2, "run" and "5" are entered and ESC falls in the third question.
  const std::vector<std::string> answers = {"run", "5", "5", "hour", ".05"};
  for (std::size_t cancelled = 0; cancelled < answers.size(); ++cancelled) {
    SCOPED_TRACE(cancelled);
    World w;
    PrepareGraphics(w);
    for (std::size_t i = 0; i < cancelled; ++i) {
      w.host.Type(answers[i]);
      w.host.PressEnter();
    }
    // ESC has to cancel a field that already holds text.
    w.host.Type("1");
    w.host.PressEsc();
    EXPECT_NO_THROW(AutoSampleRun(w.ctx));
    EXPECT_EQ(w.instrument.ReceivedBytes(), "");
    EXPECT_FALSE(w.ctx.graphics.Active());
    EXPECT_TRUE(DataFiles().empty());
  }
}

TEST_F(AutoSampleSetup, WithoutAGraphicsAdapterOnlyTheRedBoxIsShown) {
  World w;
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  EXPECT_THROW(AutoSampleRun(w.ctx), ScriptEnded);  // waiting for the key
  EXPECT_EQ(w.FindRow("No Graphics Card Present"), 11);
  // find() counts from 0 and screen columns from 1.
  const int column = static_cast<int>(w.Row(11).find("No Graphics Card Present")) + 1;
  EXPECT_EQ(w.Attr(11, column), 0x4F);   // white on red
  ASSERT_FALSE(w.host.Tones().empty());  // the error beep

  World after;
  after.host.Type("x");
  after.host.Type("run");  // would be the file name if one were asked
  after.host.PressEnter();
  EXPECT_NO_THROW(AutoSampleRun(after.ctx));
  EXPECT_TRUE(after.ctx.pump.KeyWaiting());  // only the one key was taken
  EXPECT_EQ(after.FindRow("No Graphics Card Present"), 0);
  EXPECT_EQ(after.FindRow("Enter a Filename"), 0);
  EXPECT_EQ(after.instrument.ReceivedBytes(), "");
}

TEST_F(AutoSampleSetup, AnInstrumentWithoutCommunicationWaitsForEscAndStoresNothing) {
  World w;
  PrepareGraphics(w);
  w.instrument.Faults().NonComm = true;
  TypeAnswers(w, {});
  w.host.Type("x", 5);
  w.host.PressEnter(5);
  EXPECT_THROW(AutoSampleRun(w.ctx), ScriptEnded);  // other keys do not end it
  EXPECT_NE(w.Row(25).find("NOT a Comm Version Instrument | <ESC> to Quit"), std::string::npos);
  EXPECT_FALSE(w.ctx.graphics.Active());
  EXPECT_FALSE(w.port.IsOpen());

  World esc;
  PrepareGraphics(esc);
  esc.instrument.Faults().NonComm = true;
  TypeAnswers(esc, {});
  // The first run left no data file, so no overwrite question can shift these answers.
  esc.host.Type("x", 5);
  esc.host.PressEsc(5);
  EXPECT_NO_THROW(AutoSampleRun(esc.ctx));
  // Covers both runs, as they share the working directory.
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_EQ(esc.instrument.ReadingRequests(), 0);
  EXPECT_FALSE(esc.ctx.graphics.Active());
  EXPECT_EQ(esc.Row(2, 1, 3), "\xB1\xB1\xB1");  // the background screen
}

}  // namespace
}  // namespace vtx
