// Every reading and alarm event to the live outlets, from the one place
// each is taken: the sampling run, the single sample and the logger
// download, numbered in one count; what the outlets could not do on the
// message line; and with an outlet or without, the same files, screens,
// wire bytes, tones and times.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "operate/alarm_keys.h"
#include "operate/operate_menu.h"
#include "platform/live/linux_live_outlets.h"
#include "tests/operate/auto_sample_support.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/test_live_outlets.h"
#include "tests/support/watchdog.h"

namespace vtx {
namespace {

using namespace test;

class LiveOut : public ScenarioTest {};

// One-minute readings from 14:00 at alarm level .05, then ESC and ESC.
void RunReadings(World& w, std::vector<std::string> readings) {
  AttachAlarmKeys(w.ctx);
  w.instrument.SetReadingDelay(0.5);
  const std::size_t n = readings.size();
  w.instrument.ScriptReadings(std::move(readings));
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Name = "run", .Interval = "1", .Summary = "0", .Period = "hour", .Alarm = ".05"});
  w.host.PressAtElapsed(10 + (n - 1) * 60.0 + 40, Key::Ascii(ascii::Esc));
  w.host.PressEsc(10);
  AutoSampleRun(w.ctx);
}

// The text stops before the closing brace, so that a plain reading adds only the brace and an
// alarm event adds its event and level first. It fits only readings with a number, as status and
// note are fixed at null.
std::string RunReading(int seq, const std::string& time, const std::string& value) {
  return R"({"seq":)" + std::to_string(seq) + R"(,"time":"2026-12-22T)" + time +
         R"(","source":"run","file":"RUN.001","value":)" + value + R"(,"unit":"mg/m3","status":null,"note":null)";
}

TEST_F(LiveOut, ARunSendsEachReadingAndEachAlarmRiseAndFallAfterIt) {
  World w;
  TestLiveOutlets live;
  w.platform.live = &live;
  PrepareGraphics(w);
  RunReadings(w, {".030", ".060", "/888", ".070", ".040"});
  const std::vector<std::string> expected = {
      RunReading(1, "14:00:01", "0.030") + "}",
      RunReading(2, "14:01:02", "0.060") + "}",
      RunReading(3, "14:01:02", "0.060") + R"(,"event":"rise","level":0.05})",
      R"({"seq":4,"time":"2026-12-22T14:02:01","source":"run","file":"RUN.001","value":null,"unit":"mg/m3",)"
      R"("status":54,"note":"Sensor Saturated"})",
      RunReading(5, "14:03:01", "0.070") + "}",
      RunReading(6, "14:04:01", "0.040") + "}",
      RunReading(7, "14:04:01", "0.040") + R"(,"event":"fall","level":0.05})",
  };
  EXPECT_EQ(live.Json(), expected);
  ASSERT_EQ(live.Sent.size(), expected.size());
  EXPECT_EQ(live.Sent[2].Type, LiveEvent::Kind::AlarmRise);
  EXPECT_EQ(live.Sent[6].Type, LiveEvent::Kind::AlarmFall);
  EXPECT_FLOAT_EQ(live.Sent[6].AlarmLevel, 0.05f);
  EXPECT_EQ(live.Sent[0].Type, LiveEvent::Kind::Reading);
  EXPECT_EQ(live.Sent[0].Reading.Unit, "mg/m3");
  // The times are those of the alarm log, which keeps the exact seconds.
  EXPECT_EQ(ReadFileBytes("ALARM.LOG"),
            ".060 mg/m3 14:01:02  12/22/26  above Alarm level: .05 mg/m3 \r\n"
            ".040 mg/m3 14:04:01  12/22/26  below Alarm level: .05 mg/m3 \r\n");
}

// Everything the user and the instrument get from a run.
struct RunOutcome {
  std::string Data, AlarmLog, Wire, Screen;
  std::vector<std::pair<double, int>> Tones;
  double Elapsed = 0;
  // Every member takes part, Elapsed too and with no tolerance, so an outlet that costs any
  // simulated time makes the runs differ.
  bool operator==(const RunOutcome&) const = default;
};

// Both runs get a temporary directory and a world of their own, so the second does not meet the
// first one's RUN.001 or ALARM.LOG.
RunOutcome RunWith(LiveOutlets* live) {
  TempDirectory dir;
  World w;
  w.platform.live = live;
  PrepareGraphics(w);
  RunReadings(w, {".030", ".060", "/888", ".070", ".040"});
  RunOutcome out{ReadFileBytes("RUN.001"), ReadFileBytes("ALARM.LOG"), w.instrument.ReceivedBytes(), "", {},
                 w.host.Elapsed()};
  for (int r = 1; r <= 25; ++r) out.Screen += w.Row(r) + "\n";
  for (const ToneRecord& t : w.host.Tones()) out.Tones.push_back({t.Start, t.Freq});
  return out;
}

TEST_F(LiveOut, AnOutletChangesNothingTheUserOrTheInstrumentGets) {
  TestLiveOutlets live;
  const RunOutcome with = RunWith(&live);
  const RunOutcome without = RunWith(nullptr);
  // An outlet that received nothing would pass the comparison trivially, so the seven messages are
  // checked first.
  EXPECT_EQ(live.Sent.size(), 7u);
  EXPECT_FALSE(with.Data.empty());
  EXPECT_TRUE(with == without) << "with an outlet:\n" << with.Screen << "without:\n" << without.Screen;
}

TEST_F(LiveOut, WhatTheOutletsCouldNotDoIsShownAtTheNextReading) {
  World w;
  TestLiveOutlets live;
  w.platform.live = &live;
  PrepareGraphics(w);
  // Every text the message line held at a wait, each change once.
  std::vector<std::string> seen;
  w.ctx.pump.SetRenderer([&] {
    std::string line = GraphText(w, 25, 1, 80);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (seen.empty() || seen.back() != line) seen.push_back(line);
  });
  live.Problems = {"Stream x: No space left on device", "Alarm command failed: exit status 1"};
  RunReadings(w, {".030", ".031"});
  // Both, side by side, once: the run's next message replaces them.
  const std::string both = "Stream x: No space left on device | Alarm command failed: exit status 1";
  const auto shown = std::find(seen.begin(), seen.end(), both);
  ASSERT_NE(shown, seen.end());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), both), 1);
  EXPECT_EQ(*(shown - 1), "<ESC> to Halt Sampling");
  EXPECT_EQ(*(shown + 1), "<ESC> to Halt Sampling");
}

// A broker that refuses the password, through the program's own outlets:
// its problem stands on the message line after each of five readings in a
// row, and the end says it whole with the messages never delivered.
TEST_F(LiveOut, ABrokerRefusingThePasswordIsShownAtEveryReadingAndAtTheEnd) {
  Watchdog watchdog(120);
  MosquittoBroker broker({.User = "lab", .Password = "right"});
  ASSERT_EQ(broker.Problem(), "");
  LiveSettings settings;
  settings.Mqtt = MqttSettings{};
  settings.Mqtt->Host = "127.0.0.1";
  settings.Mqtt->Port = broker.Port();
  settings.Mqtt->Prefix = "p";
  settings.Mqtt->User = "lab";
  settings.Mqtt->Password = "wrong";
  LinuxLiveOutlets live(settings);
  // The first refusal, within a bound of real time.
  const std::string refused = "MQTT: 127.0.0.1:" + std::to_string(broker.Port()) + " refused the connection: ";
  std::vector<std::string> first;
  for (int i = 0; i < 400 && first.empty(); ++i) {
    first = live.TakeProblems();
    if (first.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0].rfind(refused, 0), 0u) << first[0];

  World w;
  w.platform.live = &live;
  PrepareGraphics(w);
  std::vector<std::pair<double, std::string>> lines;  // the message line at each wait
  w.ctx.pump.SetRenderer([&] {
    std::string line = GraphText(w, 25, 1, 80);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    lines.emplace_back(w.host.Elapsed(), line);
  });
  RunReadings(w, {".030", ".031", ".032", ".033", ".034"});
  // Reading k is taken at about 10 + 60k s and the screen redrawn after
  // it; from then until the next (or the ESC at 290 s), the line holds the
  // problem.
  for (int k = 0; k < 5; ++k) {
    const double from = 10 + 60.0 * k + 4, to = 10 + 60.0 * k + 39;
    int seen = 0;
    for (const auto& [at, line] : lines) {
      if (at < from || at > to) continue;
      ++seen;
      EXPECT_EQ(line, first[0]) << "after reading " << k + 1 << ", at " << at << " s";
    }
    EXPECT_GT(seen, 0) << "after reading " << k + 1;
  }
  const std::vector<std::string> end = live.End();
  ASSERT_EQ(end.size(), 2u) << ::testing::PrintToString(end);
  EXPECT_EQ(end[0].rfind(refused, 0), 0u) << end[0];
  EXPECT_EQ(end[1], "MQTT: 5 messages never delivered to 127.0.0.1:" + std::to_string(broker.Port()));
}

TEST_F(LiveOut, ASingleSampleIsSentWithTheTimeItShows) {
  World w;
  TestLiveOutlets live;
  w.platform.live = &live;
  w.instrument.SetModel(InstrumentModel::Ppm548);
  w.instrument.ScriptReadings({".062"});
  w.instrument.SetReadingDelay(0.5);
  w.host.SetTime(2026, 12, 22, 14, 5, 0);
  // No key is scripted, so the sample is cut off at its wait for one and the result is still on
  // the screen for the next check.
  EXPECT_THROW(TakeOneSample(w.ctx), ScriptEnded);
  EXPECT_EQ(w.Row(12, 33, 52), ".062  ppm   14:05:05");
  EXPECT_EQ(live.Json(), (std::vector<std::string>{R"({"seq":1,"time":"2026-12-22T14:05:05","source":"sample",)"
                                                   R"("file":null,"value":0.062,"unit":"ppm","status":null,)"
                                                   R"("note":null})"}));
}

// The PC's readings carry the clock's zone as it stands at each; the data
// file keeps local time as it always has.
TEST_F(LiveOut, APcReadingCarriesTheZoneOfTheClockAtThatMoment) {
  World w;
  TestLiveOutlets live;
  w.platform.live = &live;
  w.host.SetUtcOffset(3600);
  w.instrument.ScriptReadings({".010"});
  w.host.SetTime(2027, 1, 2, 6, 46, 50);
  w.host.Type("x", 60);
  TakeOneSample(w.ctx);
  w.host.SetUtcOffset(-(4 * 3600 + 30 * 60));
  w.instrument.ScriptReadings({".020"});
  w.host.Type("x", 60);
  TakeOneSample(w.ctx);
  ASSERT_EQ(live.Sent.size(), 2u);
  const std::vector<std::string> json = live.Json();
  EXPECT_NE(json[0].find(R"("time":"2027-01-02T06:4)"), std::string::npos) << json[0];
  EXPECT_NE(json[0].find(R"(+01:00","source":"sample")"), std::string::npos) << json[0];
  EXPECT_NE(json[1].find(R"(-04:30","source":"sample")"), std::string::npos) << json[1];
  EXPECT_EQ(live.Sent[0].Reading.UtcOffsetSeconds, 3600);
  EXPECT_EQ(live.Sent[1].Reading.UtcOffsetSeconds, -(4 * 3600 + 30 * 60));
}

TEST_F(LiveOut, ASingleSampleWithoutAReplySendsNothing) {
  World w;
  TestLiveOutlets live;
  w.platform.live = &live;
  w.instrument.Faults().Silent = true;
  EXPECT_THROW(TakeOneSample(w.ctx), ScriptEnded);
  EXPECT_TRUE(live.Sent.empty());
}

TEST_F(LiveOut, TheCountRunsOnAcrossTheProgramsReadings) {
  World w;
  TestLiveOutlets live;
  w.platform.live = &live;
  w.instrument.ScriptReadings({".010", ".020"});
  w.host.Type("x", 60);
  TakeOneSample(w.ctx);
  w.host.Type("x", 60);
  TakeOneSample(w.ctx);
  ASSERT_EQ(live.Sent.size(), 2u);
  EXPECT_EQ(live.Sent[0].Seq, 1);
  EXPECT_EQ(live.Sent[1].Seq, 2);
  EXPECT_EQ(live.Json()[1].substr(0, 9), R"({"seq":2,)");
}

}  // namespace
}  // namespace vtx
