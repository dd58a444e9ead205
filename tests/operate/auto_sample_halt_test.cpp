// How a sampling run stops: ESC while waiting or polling, a reply that never
// comes, and the last data file number.
#include <gtest/gtest.h>

#include "tests/operate/auto_sample_support.h"
#include "ui/colors.h"

namespace vtx {
namespace {

using namespace test;

class AutoSampleHalt : public ScenarioTest {};

// Starts a one-minute run at 13:59:50; the set-up takes the first reading
// past 14:00.
void Start(World& w, std::vector<std::string> readings = {".030", ".020", ".040", ".010"}) {
  for (const auto& name : DataFiles()) std::filesystem::remove(name);  // no overwrite question
  PrepareGraphics(w);
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings(std::move(readings));
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Interval = "1", .Summary = "0", .Period = "hour"});
}

// The instrument does not answer while the virtual clock is in [from, to).
void SilentBetween(World& w, double from, double to) {
  w.host.AddWakeSource([&w, from, to] {
    const double t = w.host.Elapsed();
    w.instrument.Faults().Silent = t >= from && t < to;
    return kNever;
  });
}

std::string Message(const World& w) { return GraphText(w, 25, 1, 80); }
bool Shows(const World& w, const std::string& text) { return Message(w).find(text) != std::string::npos; }

const std::string kHalted = "Test HALTED: <ESC>= Done | P= Print Graph";

struct EscCase {
  const char* Name;
  double EscAt;  // virtual seconds after the start
  double ReadingDelay;
  std::size_t Stored;
};

void PrintTo(const EscCase& c, std::ostream* os) { *os << c.Name; }

class AutoSampleEsc : public ScenarioTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(AutoSampleEsc, EscHaltsTheRunStoresNothingMoreAndLeavesToTheBackground) {
  const EscCase& c = GetParam();
  // In the pause after ESC.
  {
    World w;
    Start(w);
    w.instrument.SetReadingDelay(c.ReadingDelay);
    w.host.PressAtElapsed(c.EscAt, Key::Ascii(ascii::Esc));
    w.host.LimitTimeTo(c.EscAt + 1.5);
    EXPECT_THROW(AutoSampleRun(w.ctx), TimeLimitReached);
    EXPECT_TRUE(Shows(w, "User Halted Sampling")) << Message(w);
  }
  // Halted: waiting for ESC or P, long after the next reading was due.
  {
    World w;
    Start(w);
    w.instrument.SetReadingDelay(c.ReadingDelay);
    w.host.PressAtElapsed(c.EscAt, Key::Ascii(ascii::Esc));
    w.host.Type("x", 300);
    w.host.Type("p", 1);
    EXPECT_THROW(AutoSampleRun(w.ctx), ScriptEnded);
    EXPECT_TRUE(Shows(w, kHalted)) << Message(w);
    EXPECT_EQ(ReadRecords("RUN.001").size(), c.Stored);
    EXPECT_FALSE(w.port.IsOpen());
    EXPECT_TRUE(w.ctx.graphics.Active());
  }
  // ESC leaves.
  {
    World w;
    Start(w);
    w.instrument.SetReadingDelay(c.ReadingDelay);
    w.host.PressAtElapsed(c.EscAt, Key::Ascii(ascii::Esc));
    w.host.PressEsc(10);
    EXPECT_NO_THROW(AutoSampleRun(w.ctx));
    EXPECT_FALSE(w.ctx.graphics.Active());
    EXPECT_EQ(w.Row(2, 1, 3), "\xB1\xB1\xB1");  // the background screen
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, AutoSampleEsc,
                         ::testing::Values(EscCase{"PollingForTheFirstReading", 30, 30, 0},
                                           EscCase{"WhileWaiting", 10 + 60 + 30, 0.5, 2},
                                           // The third reply would come 20 s after its request.
                                           EscCase{"WhilePolling", 10 + 120 + 12, 20, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AutoSampleHalt, AMidRunTimeOutIsAStatusReadingOfItsOwn) {
  World w;
  Start(w);
  // The 14:03 poll goes unanswered (an update, not a redraw, follows it).
  SilentBetween(w, 10 + 150, 10 + 210);
  w.host.LimitTimeTo(10 + 180 + 57);  // after the time-out, before 14:04
  EXPECT_THROW(AutoSampleRun(w.ctx), TimeLimitReached);
  EXPECT_TRUE(Shows(w, "Data Not Received")) << Message(w);
  EXPECT_EQ(GraphText(w, 3, 71, 4), "/DNR");

  World on;
  Start(on);
  SilentBetween(on, 10 + 150, 10 + 210);
  on.host.PressAtElapsed(10 + 300 + 30, Key::Ascii(ascii::Esc));
  RunUntilStopped(on);
  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 6u);
  EXPECT_DOUBLE_EQ(records[2].Value, 0.040);  // the reading before stays as it was
  EXPECT_EQ(HhMm(records[2]), "14:02");
  EXPECT_DOUBLE_EQ(records[3].Value, 64);
  EXPECT_EQ(HhMm(records[3]), "14:03");
  EXPECT_GE(records[3].Time.Second, 40);  // its own time, some 40 s after the request
  // The schedule goes on: the script's next value answers the 14:04 poll.
  EXPECT_DOUBLE_EQ(records[4].Value, 0.010);
  EXPECT_EQ(HhMm(records[4]), "14:04");
  EXPECT_LT(records[4].Time.Second, 20);
  EXPECT_EQ(HhMm(records[5]), "14:05");
}

TEST_F(AutoSampleHalt, ATimeOutBeforeTheFirstReadingHaltsAndStoresNothing) {
  World w;
  Start(w);
  w.instrument.Faults().Silent = true;
  w.host.LimitTimeTo(10 + 30);
  EXPECT_THROW(AutoSampleRun(w.ctx), TimeLimitReached);
  EXPECT_FALSE(Shows(w, kHalted));  // still waiting

  World halted;
  Start(halted);
  halted.instrument.Faults().Silent = true;
  halted.host.LimitTimeTo(10 + 300);
  EXPECT_THROW(AutoSampleRun(halted.ctx), ScriptEnded);  // waits in the halted state
  EXPECT_TRUE(Shows(halted, kHalted)) << Message(halted);
  EXPECT_LT(halted.host.Elapsed(), 10 + 60);
  EXPECT_EQ(halted.instrument.ReadingRequests(), 1);
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_FALSE(std::filesystem::exists("RUN.001"));
}

TEST_F(AutoSampleHalt, TheFile999GetsOneReadingAndTheRunHalts) {
  World w;
  PrepareGraphics(w);
  w.host.SetTime(2026, 12, 22, 14, 7, 0);
  TypeAnswers(w, {.Interval = "60", .Period = "hour"});
  w.host.LimitTimeTo(5 * 3600);                          // reached only if the run went on
  EXPECT_THROW(AutoSampleRun(w.ctx, 998), ScriptEnded);  // halted, waiting for ESC
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{"RUN.998", "RUN.999"}));
  ASSERT_EQ(ReadRecords("RUN.998").size(), 1u);
  auto last = ReadRecords("RUN.999");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(HhMm(last[0]), "16:00");
  EXPECT_TRUE(Shows(w, kHalted)) << Message(w);
  EXPECT_LT(w.host.Elapsed(), 2 * 3600);
  EXPECT_EQ(w.instrument.ReadingRequests(), 2);
}

}  // namespace
}  // namespace vtx
