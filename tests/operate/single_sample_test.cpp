/*
 * Runs a single sample against a simulated host and instrument and checks the screen text, the
 * bytes sent and the time taken. Keys, faults and readings are scripted before the call, because
 * the sample then runs to its end in one go. With no key scripted, the run stops by exception at
 * the final key wait, so the result can still be read from the screen; with a key it returns. A
 * time limit stops a run earlier, while a passing message is showing.
 */
#include <gtest/gtest.h>

#include "operate/alarm_keys.h"
#include "operate/operate_menu.h"
#include "tests/support/world.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using test::ScenarioTest;
using test::World;

class SingleSample : public ScenarioTest {};

// Runs one sample; the key for "Press Any Key" comes after `keyDelay`.
void RunSample(World& w, double keyDelay = 120) {
  // The default of 120 seconds outlasts the reply timeout of about 35; a key arriving sooner could
  // be taken by the wait for the reply.
  w.host.Type("x", keyDelay);
  TakeOneSample(w.ctx);
}

// The result line, read at the moment the sample waits for its key.
std::string ResultLine(World& w) { return w.Row(12, 33, 52); }

TEST_F(SingleSample, ShowsTheReadingTheUnitsInLowerCaseAndTheTime) {
  World w;
  w.instrument.SetModel(InstrumentModel::Ppm548);
  w.instrument.ScriptReadings({".062"});
  w.instrument.SetReadingDelay(0.5);
  w.host.SetTime(2026, 12, 22, 14, 5, 0);
  EXPECT_THROW(TakeOneSample(w.ctx), test::ScriptEnded);
  // The clock starts at 14:05:00 and the sample takes about five seconds, hence 14:05:05.
  EXPECT_EQ(ResultLine(w), ".062  ppm   14:05:05");
  EXPECT_NEAR(w.host.Elapsed(), 5.2, 0.5);  // about five seconds
  EXPECT_EQ(w.Row(11, 31, 53), "\xBA    Data      Time   \xBA");
  EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos);
  // The run stopped at the key wait, so the port is closed before the key is pressed.
  EXPECT_FALSE(w.port.IsOpen());
}

TEST_F(SingleSample, AStatusCodeIsShownAsReceived) {
  World w;
  w.instrument.ScriptReadings({"/888"});
  EXPECT_THROW(TakeOneSample(w.ctx), test::ScriptEnded);
  // Eleven characters cover the code and the units and stop short of the time.
  EXPECT_EQ(ResultLine(w).substr(0, 11), "/888 mg/m3 ");
}

TEST_F(SingleSample, SilentInstrumentTimesOutAfterAbout35Seconds) {
  World w;
  w.instrument.Faults().Silent = true;
  // 42 seconds falls after the timeout but before the key prompt replaces its message on row 25.
  w.host.LimitTimeTo(42);
  EXPECT_THROW(TakeOneSample(w.ctx), test::TimeLimitReached);
  EXPECT_NE(w.Row(25).find("Timeout waiting for Data"), std::string::npos);
  World w2;
  w2.instrument.Faults().Silent = true;
  EXPECT_THROW(TakeOneSample(w2.ctx), test::ScriptEnded);
  EXPECT_EQ(ResultLine(w2), "     No Sample      ");
  // The bounds come to 39.17 and 44.17 seconds.
  EXPECT_GT(w2.host.Elapsed(), 2 + 0.17 + 2 + 35);
  EXPECT_LT(w2.host.Elapsed(), 2 + 0.17 + 2 + 40);
}

TEST_F(SingleSample, EscWhileWaitingHaltsTheSample) {
  World w;
  w.instrument.Faults().Silent = true;
  w.host.PressEsc(10);
  // Stops one second after ESC, while the halt message is still up.
  w.host.LimitTimeTo(11);
  EXPECT_THROW(TakeOneSample(w.ctx), test::TimeLimitReached);
  EXPECT_NE(w.Row(25).find("User Halted Sampling"), std::string::npos);
  World w2;
  w2.instrument.Faults().Silent = true;
  w2.host.PressEsc(10);
  EXPECT_THROW(TakeOneSample(w2.ctx), test::ScriptEnded);
  EXPECT_EQ(ResultLine(w2), "     No Sample      ");
}

TEST_F(SingleSample, NoUnitsReplyMeansNoReadingRequest) {
  World w;
  w.instrument.Faults().Disconnected = true;
  RunSample(w);
  EXPECT_EQ(w.instrument.ReadingRequests(), 0);
  EXPECT_EQ(w.instrument.ReceivedBytes().find('\xBE'), std::string::npos);
}

TEST_F(SingleSample, NoResponseOnThePortShowsOnlyTheProbeBox) {
  World w;
  w.instrument.SetPlugged(false);
  EXPECT_THROW(TakeOneSample(w.ctx), test::ScriptEnded);
  EXPECT_NE(w.Row(11).find("No Response On ComPort #2"), std::string::npos);
  // FindRow gives 0 when no row holds the text.
  EXPECT_EQ(w.FindRow("Data      Time"), 0);

  World w2;  // after the key the colours stay as the bare background left them
  w2.instrument.SetPlugged(false);
  w2.host.Type("x");
  SetColors(w2.ctx, 14, 2);
  TakeOneSample(w2.ctx);
  EXPECT_EQ(w2.ctx.screen.CurrentColors, BackgroundColors);
}

TEST_F(SingleSample, OperateMenuEnablesF6UntilTheFirstChoice) {
  World w;
  AttachAlarmKeys(w.ctx);
  const Key f6 = Key::Extended(scan::F6), down = Key::Extended(scan::Down);
  w.host.Press(f6);       // works: the menu has the port open
  w.host.Press(down, 3);  // Take One Sample
  w.host.PressEnter();
  w.host.Type("x", 30);  // after the sample
  w.host.Press(f6);      // does nothing now
  w.host.Press(down);
  w.host.Press(down);
  w.host.PressEnter();  // Previous Menu
  OperateMenu(w.ctx);
  const std::string sent = w.instrument.ReceivedBytes();
  EXPECT_EQ(sent.substr(0, 3), std::string("\x05\xE8\x02", 3));
  // One \xE8 for two presses of F6: the second press sent nothing.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\xE8'), 1);
  EXPECT_FALSE(w.ctx.pump.KeyEnabled(scan::F6));
  EXPECT_FALSE(w.port.IsOpen());
}

}  // namespace
}  // namespace vtx
