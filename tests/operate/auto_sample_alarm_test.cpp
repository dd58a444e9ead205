// The alarm check of a sampling run: instrument commands, the tone and the
// lines of ALARM.LOG.
#include <gtest/gtest.h>

#include "operate/alarm_keys.h"
#include "operate/alarm_check.h"
#include "sim/instrument.h"
#include "tests/operate/auto_sample_support.h"

namespace vtx {
namespace {

using namespace test;

class AutoSampleAlarm : public ScenarioTest {};

// One-minute readings from 14:00 at level .05; the run halted after them.
// F5 is pressed at the given seconds after the start (each reading is taken
// some 5 s after its minute begins).
void RunReadings(World& w, std::vector<std::string> readings, const std::string& name = "run",
                 const std::vector<double>& f5At = {}) {
  PrepareGraphics(w);
  AttachAlarmKeys(w.ctx);
  w.instrument.SetReadingDelay(0.5);
  const std::size_t n = readings.size();
  w.instrument.ScriptReadings(std::move(readings));
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Name = name, .Interval = "1", .Summary = "0", .Period = "hour", .Alarm = ".05"});
  for (double at : f5At) w.host.PressAtElapsed(at, Key::Extended(scan::F5));
  w.host.PressAtElapsed(10 + (n - 1) * 60.0 + 40, Key::Ascii(ascii::Esc));  // after the last reading
  w.host.PressEsc(10);                                                      // leaves the halted run
  AutoSampleRun(w.ctx);
}

// The command bytes sent, each the byte after an ENQ, from the first
// reading request on.
std::string CommandsFromFirstPoll(const World& w) {
  const std::string sent = w.instrument.ReceivedBytes();
  std::string commands;
  for (std::size_t i = 0; i + 1 < sent.size(); ++i)
    if (sent[i] == '\x05') commands += sent[i + 1];
  commands = commands.substr(commands.find('\xBE') - 1);
  std::string names;
  for (char c : commands) {
    switch (static_cast<std::uint8_t>(c)) {
      case 237: break;  // the pre-poll before every request
      case 190: names += "R"; break;
      case 232: names += "+"; break;
      case 233: names += "-"; break;
      default: names += "?"; break;
    }
  }
  return names;
}

std::vector<ToneRecord> AlarmTones(const World& w) {
  std::vector<ToneRecord> tones;
  for (const ToneRecord& t : w.host.Tones())
    if (t.Freq == 1500 || t.Freq == 0) tones.push_back(t);
  return tones;
}

// The expected line for a stored record, the seconds taken from the log
// (the record keeps only even seconds).
std::string ExpectedLine(const std::string& field, const StoredRecord& r, const std::string& logged, bool above) {
  const std::string time = logged.substr(11, 8);
  EXPECT_EQ(time.substr(0, 6), FormatTime(r.Time).substr(0, 6));
  EXPECT_EQ(std::stoi(time.substr(6)) / 2 * 2, r.Time.Second);
  return field + " mg/m3 " + time + "  " + FormatDate(r.Date) + (above ? "  above" : "  below") +
         " Alarm level: .05 mg/m3 \r\n";
}

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  const std::string log = ReadFileBytes("ALARM.LOG");
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size() - 2;
    lines.push_back(log.substr(at, end + 2 - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(AutoSampleAlarm, OneLineWhenTheReadingsReachTheLevelAndOneWhenTheyFallBack) {
  World w;
  RunReadings(w, {".030", ".062", ".070", ".040"});
  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 4u);
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], ExpectedLine(".062", records[1], lines[0], true));
  EXPECT_EQ(lines[1], ExpectedLine(".040", records[3], lines[1], false));
  EXPECT_EQ(lines[0].size(), 62u);  // 60 characters and the line end

  EXPECT_EQ(CommandsFromFirstPoll(w), "RR+R+R-");
  EXPECT_FALSE(w.instrument.AlarmOn());

  // The tone of a whole interval at each reading above (the new tone
  // takes over from the sounding one), stopped at .040.
  std::vector<ToneRecord> starts;
  for (const ToneRecord& t : AlarmTones(w))
    if (t.Freq == 1500) starts.push_back(t);
  ASSERT_EQ(starts.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(starts[i].Ticks, 1092);
    EXPECT_NEAR(starts[i].Start, 10 + 60 * (i + 1), 10);
  }
  ASSERT_EQ(AlarmTones(w).back().Freq, 0);
  EXPECT_NEAR(AlarmTones(w).back().Start, 10 + 180, 10);
}

// F5 silences the tone and drops the instrument's alarm but leaves the
// alarm state on: the next reading above sounds and enables F5 again without
// a new line, and the reading that falls below disables F5.
struct F5Case {
  const char* Name;
  std::vector<double> F5At;  // seconds after the start
  std::string Commands;      // R a reading request, + alarm on, - alarm off
  std::vector<int> Tones;    // 1500 a start, 0 a stop, in order
};

void PrintTo(const F5Case& c, std::ostream* os) { *os << c.Name; }

class AutoSampleAlarmF5 : public ScenarioTest, public ::testing::WithParamInterface<F5Case> {};

TEST_P(AutoSampleAlarmF5, F5SilencesUntilTheNextReadingAboveWhichWritesNoNewLine) {
  const F5Case& c = GetParam();
  World w;
  RunReadings(w, {".062", ".070", ".040"}, "run", c.F5At);
  EXPECT_EQ(CommandsFromFirstPoll(w), c.Commands);
  EXPECT_FALSE(w.ctx.pump.KeyEnabled(scan::F5));
  EXPECT_FALSE(w.instrument.AlarmOn());
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 4), ".062");
  EXPECT_NE(lines[0].find("above"), std::string::npos);
  EXPECT_EQ(lines[1].substr(0, 4), ".040");
  EXPECT_NE(lines[1].find("below"), std::string::npos);
  std::vector<int> tones;
  for (const ToneRecord& t : AlarmTones(w)) tones.push_back(t.Freq);
  EXPECT_EQ(tones, c.Tones);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, AutoSampleAlarmF5,
    ::testing::Values(
        // After .062 and after .070: the second press works because .070
        // enabled F5 again.
        F5Case{"AfterEachReadingAbove", {10 + 30, 10 + 60 + 30}, "R+-R+-R-", {1500, 0, 1500, 0, 0}},
        // After .062 and after .040: .040 disabled F5, so the second press
        // is an ordinary key and sends nothing.
        F5Case{"AfterTheReadingBelow", {10 + 30, 10 + 120 + 30}, "R+-R+R-", {1500, 0, 1500, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

// F5 pressed while the run is in the middle of taking a reading: the F5
// routine's handshake empties the receive buffer, and with it whatever of
// the reading's exchange had come; the reading is asked for again, so the
// interval's record still holds the instrument's reading, not a time-out.
struct F5DuringPollCase {
  const char* Name;
  std::string SentLast;  // F5 comes at the first wait once the second poll has sent these bytes last
  std::string Commands;  // R a reading request, + alarm on, - alarm off
};

void PrintTo(const F5DuringPollCase& c, std::ostream* os) { *os << c.Name; }

class AutoSampleAlarmF5DuringPoll : public ScenarioTest, public ::testing::WithParamInterface<F5DuringPollCase> {};

TEST_P(AutoSampleAlarmF5DuringPoll, TheReadingIsStillTakenAndStored) {
  const F5DuringPollCase& c = GetParam();
  World w;
  PrepareGraphics(w);
  AttachAlarmKeys(w.ctx);
  w.instrument.SetReadingDelay(0.5);
  // The instrument's level stays at .070 after the first reading, as a
  // request asked again finds it.
  w.instrument.ScriptReadings({".062", ".070", ".070", ".070"});
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Name = "run", .Interval = "1", .Summary = "0", .Period = "hour", .Alarm = ".05"});
  bool pressed = false;
  w.host.OnWait([&] {
    const std::string sent = w.instrument.ReceivedBytes();
    const std::size_t first = sent.find("\x05\xBE");
    if (pressed || first == std::string::npos) return;
    // The second poll: its pre-poll after the first reading request.
    const std::size_t secondPoll = sent.find("\x05\xED", first);
    if (secondPoll == std::string::npos || sent.size() < c.SentLast.size() ||
        sent.compare(sent.size() - c.SentLast.size(), c.SentLast.size(), c.SentLast) != 0 ||
        sent.size() - c.SentLast.size() < secondPoll)
      return;
    pressed = true;
    w.host.PressAtElapsed(w.host.Elapsed(), Key::Extended(scan::F5));
    w.host.PressAtElapsed(10 + 2 * 60 + 40, Key::Ascii(ascii::Esc));  // after the third reading
    w.host.PressEsc(10);                                              // leaves the halted run
  });
  w.host.LimitTimeTo(600);
  AutoSampleRun(w.ctx);
  ASSERT_TRUE(pressed) << "the moment to press F5 never came";

  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_DOUBLE_EQ(records[0].Value, DecodeReading(EncodeReading(0.062f)));
  EXPECT_DOUBLE_EQ(records[1].Value, DecodeReading(EncodeReading(0.070f))) << "the second reading was lost";
  EXPECT_DOUBLE_EQ(records[2].Value, DecodeReading(EncodeReading(0.070f)));
  EXPECT_EQ(HhMm(records[1]), "14:01");
  // F5 did what it does: the instrument's alarm off and the tone stopped,
  // until the next reading above; the alarm log has its one line.
  EXPECT_EQ(CommandsFromFirstPoll(w), c.Commands);
  const std::vector<ToneRecord> tones = AlarmTones(w);
  ASSERT_GE(tones.size(), 2u);
  EXPECT_EQ(tones[0].Freq, 1500);
  EXPECT_EQ(tones[1].Freq, 0);
  EXPECT_EQ(LogLines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Moments, AutoSampleAlarmF5DuringPoll,
                         ::testing::Values(
                             // The pre-poll sent, its echo awaited.
                             F5DuringPollCase{"WhileThePrePollAwaitsItsEcho", std::string("\x05\xED"), "R+-R+R+"},
                             // The pre-poll confirmed, the request not yet sent.
                             F5DuringPollCase{"AfterThePrePoll", std::string("\x05\xED\x02"), "R+-R+R+"},
                             // The request sent, its echo awaited.
                             F5DuringPollCase{"WhileTheRequestAwaitsItsEcho", std::string("\x05\xBE"), "R+R-R+R+"},
                             // The request confirmed, the reply awaited.
                             F5DuringPollCase{"WhileTheReplyIsAwaited", std::string("\x05\xBE\x02"), "R+R-R+R+"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// F5 still enabled by an F6 of the Operate menu, pressed while the run
// waits for its very first reading: the run does not halt with "Data Not
// Received", it asks again and stores the reading.
TEST_F(AutoSampleAlarm, F5WhileTheFirstReadingIsAwaitedNeitherHaltsTheRunNorLosesTheReading) {
  World w;
  PrepareGraphics(w);
  AttachAlarmKeys(w.ctx);
  w.ctx.pump.EnableKey(scan::F5, true);
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings({".030", ".030"});
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Name = "run", .Interval = "1", .Summary = "0", .Period = "hour", .Alarm = "0"});
  bool pressed = false;
  w.host.OnWait([&] {
    const std::string sent = w.instrument.ReceivedBytes();
    if (pressed || sent.size() < 3 || sent.compare(sent.size() - 3, 3, "\x05\xBE\x02") != 0) return;
    pressed = true;
    w.host.PressAtElapsed(w.host.Elapsed(), Key::Extended(scan::F5));
    w.host.PressAtElapsed(10 + 40, Key::Ascii(ascii::Esc));  // after the first reading
    w.host.PressEsc(10);                                     // leaves the halted run
  });
  w.host.LimitTimeTo(600);
  AutoSampleRun(w.ctx);
  ASSERT_TRUE(pressed) << "the first reading was never asked for";
  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 1u) << "the run halted without its first reading";
  EXPECT_DOUBLE_EQ(records[0].Value, DecodeReading(EncodeReading(0.030f)));
  EXPECT_EQ(HhMm(records[0]), "14:00");
  EXPECT_FALSE(w.ctx.pump.KeyEnabled(scan::F5));
}

// The wait of 0.17 s before the alarm command, seen on the wire. Every wait
// of the run ends on a clock tick, so the command's ENQ comes a whole number
// of ticks after the STX that confirmed the reading request: the look at the
// receive buffer a second later (19 ticks), the half-second pauses of the
// "Saving Data File" message and of the status line (10 ticks each), and the
// wait itself (4 ticks).
struct CommandGapCase {
  const char* Name;
  std::vector<std::string> Readings;
  int Reading;           // 1-based, the reading that crosses the level
  std::uint8_t Command;  // sent for it
};

void PrintTo(const CommandGapCase& c, std::ostream* os) { *os << c.Name; }

class AutoSampleAlarmGap : public ScenarioTest, public ::testing::WithParamInterface<CommandGapCase> {};

TEST_P(AutoSampleAlarmGap, TheAlarmCommandWaitsAfterTheReply) {
  const CommandGapCase& c = GetParam();
  World w;
  PrepareGraphics(w);
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings(c.Readings);
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Interval = "1", .Summary = "0", .Period = "hour", .Alarm = ".05"});
  w.host.LimitTimeTo(10 + 60.0 * static_cast<double>(c.Readings.size()));
  RunUntilStopped(w);

  // The STX that confirmed the n-th reading request, and the ENQ of the command.
  const auto& log = w.instrument.ReceivedLog();
  double stx = -1, enq = -1;
  int requests = 0;
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].Byte != SimInstrument::kEnq) continue;
    if (log[i + 1].Byte == SimInstrument::kReadingRequest && ++requests == c.Reading) {
      for (std::size_t j = i + 2; j < log.size() && stx < 0; ++j)
        if (log[j].Byte == SimInstrument::kStx) stx = log[j].Time;
    }
    if (stx >= 0 && log[i].Time > stx && log[i + 1].Byte == c.Command) {
      enq = log[i].Time;
      break;
    }
  }
  ASSERT_GE(stx, 0);
  ASSERT_GE(enq, 0) << "no command after the reading";
  EXPECT_NEAR((enq - stx) * kTicksPerSecond, 19 + 10 + 10 + 4, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Commands, AutoSampleAlarmGap,
                         ::testing::Values(CommandGapCase{"AlarmOn", {".062"}, 1, SimInstrument::kAlarmOn},
                                           CommandGapCase{"AlarmOff", {".062", ".040"}, 2, SimInstrument::kAlarmOff}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AutoSampleAlarm, AStatusWhileInAlarmChangesNothing) {
  World w;
  RunReadings(w, {".062", "/888", ".030"});
  auto records = ReadRecords("RUN.001");
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], ExpectedLine(".062", records[0], lines[0], true));
  EXPECT_EQ(lines[1], ExpectedLine(".030", records[2], lines[1], false));
  EXPECT_EQ(CommandsFromFirstPoll(w), "R+RR-");
}

TEST_F(AutoSampleAlarm, AHighLimitCountsAsAboveWithItsOwnField) {
  World w;
  RunReadings(w, {".030", "51.2", ".040"});
  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_DOUBLE_EQ(records[1].Value, 53);
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], ExpectedLine("/HL ", records[1], lines[0], true));
  EXPECT_EQ(lines[1], ExpectedLine(".040", records[2], lines[1], false));
  EXPECT_EQ(CommandsFromFirstPoll(w), "RR+R-");
}

TEST_F(AutoSampleAlarm, ExactlyTheLevelIsAbove) {
  World w;
  RunReadings(w, {".050", ".049"});
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 4), ".050");
  EXPECT_NE(lines[0].find("above"), std::string::npos);
  EXPECT_EQ(lines[1].substr(0, 4), ".049");
  EXPECT_NE(lines[1].find("below"), std::string::npos);
}

TEST_F(AutoSampleAlarm, RunsAppendToTheSameLog) {
  WriteFileBytes("ALARM.LOG", "an older line\r\n");
  {
    World w;
    RunReadings(w, {".062", ".040"}, "first");
  }
  {
    World w;
    RunReadings(w, {".030", ".080", ".010"}, "second");
  }
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "an older line\r\n");
  EXPECT_EQ(lines[1].substr(0, 4), ".062");
  EXPECT_EQ(lines[2].substr(0, 4), ".040");
  EXPECT_EQ(lines[3].substr(0, 4), ".080");
  EXPECT_EQ(lines[4].substr(0, 4), ".010");
}

TEST_F(AutoSampleAlarm, NoLevelMeansNoCheck) {
  World w;
  PrepareGraphics(w);
  w.instrument.ScriptReadings({".900", ".010"});
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Interval = "1", .Alarm = "0"});
  w.host.LimitTimeTo(10 + 60 + 40);
  RunUntilStopped(w);
  EXPECT_EQ(ReadRecords("RUN.001").size(), 2u);
  EXPECT_FALSE(std::filesystem::exists("ALARM.LOG"));
  EXPECT_EQ(CommandsFromFirstPoll(w), "RR");
  EXPECT_TRUE(AlarmTones(w).empty());
}

TEST_F(AutoSampleAlarm, AnHourIntervalSoundsFor65520Ticks) {
  World w;
  PrepareGraphics(w);
  w.instrument.ScriptReadings({".062"});
  w.host.SetTime(2026, 12, 22, 14, 59, 50);
  TypeAnswers(w, {.Interval = "60", .Alarm = ".05"});
  w.host.LimitTimeTo(60);
  RunUntilStopped(w);
  auto tones = AlarmTones(w);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_DOUBLE_EQ(tones[0].Ticks, 65520);
  EXPECT_DOUBLE_EQ(AlarmToneTicks(60), 65520);
  EXPECT_DOUBLE_EQ(AlarmToneTicks(1), 1092);
}

}  // namespace
}  // namespace vtx
