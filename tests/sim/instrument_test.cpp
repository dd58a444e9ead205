/*
 * Tests a simulated instrument and its logger on a made-up clock: bytes go in through Receive with
 * a time, and TakeOutput hands over the characters that are due by a later time. Live plays the
 * ENQ, echo and STX exchange and Logger the plain-text commands; both move the caller's t forward,
 * so the calls of a test share one timeline that must not run backwards. Faults are set on the
 * simulator directly, by name or by a control line, and change what comes back or when. Readings
 * and logger memory are scripted by the test or generated from a seed.
 */
#include "sim/instrument.h"

#include <cctype>
#include <cmath>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vtx {
namespace {

constexpr double kChar = SimInstrument::kCharSeconds;
const std::string kEnq = "\x05";
const std::string kStx = "\x02";

// The command bytes lie above 0x7f, hence the cast to char. The units query gives "\x05\xef", and
// the echo that comes back is the "\xef" without the ENQ.
std::string Cmd(std::uint8_t b) { return kEnq + std::string(1, static_cast<char>(b)); }

// One live exchange the way the PC makes it: ENQ and the byte, the echo
// collected over the 2-second wait, then STX and whatever arrives within
// replyWait. Returns echo and reply; the time moves on.
struct Exchange {
  // Echo is what came before the STX was sent, Reply what came after, so a late echo would show up
  // in Reply.
  std::string Echo, Reply;
};
// Starting at t = 0 with the default wait, the STX goes out at 2 and t ends at 2.17. That is
// enough for the units reply, but a reading takes half a second or more, so callers asking for one
// pass a longer replyWait. Characters not yet due stay queued and would turn up in the next
// exchange.
Exchange Live(SimInstrument& sim, double& t, std::uint8_t b, double replyWait = 0.17) {
  Exchange e;
  sim.Receive(Cmd(b), t);
  t += 2.0;
  e.Echo = sim.TakeOutput(t);
  sim.Receive(kStx, t);
  t += replyWait;
  e.Reply = sim.TakeOutput(t);
  return e;
}

// A logger command: the text, then the reply within the fixed wait.
std::string Logger(SimInstrument& sim, double& t, const std::string& text, double wait) {
  // Logger commands need no ENQ, give no echo and wait for no STX, so whatever comes back is the
  // reply itself.
  sim.Receive(text, t);
  t += wait;
  return sim.TakeOutput(t);
}

// Both replies are eight characters and end in a comma, the unit padded with spaces to fit.
TEST(SimInstrument, UnitsHandshakeByInstrumentType) {
  struct Case {
    int type;
    std::string reply;
  } cases[] = {{726, " MG/M3 ,"}, {548, "  PPM  ,"}};
  for (const auto& c : cases) {
    SimInstrument sim(InstrumentModelOfType(c.type));
    double t = 10;
    Exchange e = Live(sim, t, SimInstrument::kUnitsQuery);
    EXPECT_EQ(e.Echo, "\xef");
    EXPECT_EQ(e.Reply, c.reply) << c.type;
    // INFINITY means that nothing is left to send, so the reply above was complete.
    EXPECT_EQ(sim.NextOutputTime(), INFINITY);
  }
}

// The command waits for its STX without a time limit here: sent at 0, it is still confirmed at 40.
// That STX uses it up, so two of them give one reply.
TEST(SimInstrument, NoReplyWithoutStxAndNoneToAStrayStx) {
  SimInstrument sim;
  sim.Receive(Cmd(SimInstrument::kUnitsQuery), 0);
  EXPECT_EQ(sim.TakeOutput(30), "\xef");  // the echo, and nothing after it
  sim.Receive(kStx, 40);
  sim.Receive(kStx, 41);  // a second STX confirms nothing more
  EXPECT_EQ(sim.TakeOutput(50), " MG/M3 ,");
  sim.Receive(kStx, 60);
  EXPECT_EQ(sim.TakeOutput(70), "");
}

// The alarm-on exchange listens for 5 seconds, so that its empty reply is real silence and not a
// slow answer.
TEST(SimInstrument, PrePollIsSilentAndAlarmCommandsKeepState) {
  SimInstrument sim;
  double t = 0;
  Exchange pre = Live(sim, t, SimInstrument::kPrePoll);
  EXPECT_EQ(pre.Echo, "\xed");
  EXPECT_EQ(pre.Reply, "");

  EXPECT_FALSE(sim.AlarmOn());
  Exchange on = Live(sim, t, SimInstrument::kAlarmOn, 5);
  EXPECT_EQ(on.Echo, "\xe8");
  EXPECT_EQ(on.Reply, "");
  EXPECT_TRUE(sim.AlarmOn());
  Live(sim, t, SimInstrument::kAlarmOff);
  EXPECT_FALSE(sim.AlarmOn());

  // Without the confirming STX the command is not carried out.
  sim.Receive(Cmd(SimInstrument::kAlarmOn), t);
  EXPECT_EQ(sim.TakeOutput(t + 5), "\xe8");
  EXPECT_FALSE(sim.AlarmOn());
}

// At 1200 baud, 8N2 takes 11 bits a character (start, eight data, two stop), 11 / 1200 or about
// 9.2 ms.
TEST(SimInstrument, CharactersArePacedAt1200Baud8N2) {
  SimInstrument sim;
  sim.Receive(Cmd(SimInstrument::kUnitsQuery), 1.0);
  // A character counts as arrived when its last bit is in, so even the first one is due a full
  // character time after the latency.
  const double echoDue = 1.0 + SimInstrument::kLatency + kChar;
  EXPECT_DOUBLE_EQ(sim.NextOutputTime(), echoDue);
  EXPECT_EQ(sim.PendingOutput(echoDue - 1e-6), 0);
  EXPECT_EQ(sim.TakeOutput(echoDue - 1e-6), "");
  // PendingOutput counts without taking, which is why the TakeOutput after it still gets the
  // character.
  EXPECT_EQ(sim.PendingOutput(echoDue), 1);
  EXPECT_EQ(sim.TakeOutput(echoDue), "\xef");

  sim.Receive(kStx, 3.0);
  const double first = 3.0 + SimInstrument::kLatency + kChar;
  EXPECT_DOUBLE_EQ(sim.NextOutputTime(), first);
  // Characters are due at first, first + 1 and first + 2 character times, so 2.5 later three are
  // in. The fourth is due at first + 3.
  EXPECT_EQ(sim.PendingOutput(first + 2.5 * kChar), 3);
  EXPECT_EQ(sim.TakeOutput(first + 2.5 * kChar), " MG");
  EXPECT_DOUBLE_EQ(sim.NextOutputTime(), first + 3 * kChar);
  // Three of the eight characters are already taken, so five remain.
  EXPECT_EQ(sim.PendingOutput(first + 7 * kChar), 5);
  EXPECT_EQ(sim.TakeOutput(first + 7 * kChar), "/M3 ,");
  // The whole 8-character reply is in well inside the 0.17 s the PC waits.
  EXPECT_LT(first + 7 * kChar, 3.0 + 0.1);
}

TEST(SimInstrument, RepliesQueueBehindEachOtherOnTheLine) {
  SimInstrument sim;
  sim.Receive("H", 0);
  sim.Receive("K", 0.001);  // the second reply must wait for the line
  const std::string h = "H MG/M3 ";
  const std::string k = "MEMSTOR REV H";
  // 8 + 13 = 21 characters, which need about 0.2 s on the line and so are all due by 1.
  EXPECT_EQ(sim.PendingOutput(1), static_cast<int>(h.size() + k.size()));
  double lastDue = 0.001;
  std::string got;
  // Takes one character at a time, exactly when it is due, so that the gaps can be measured.
  // Replies that overlapped would show a gap shorter than one character; the 1e-9 allows for
  // rounding.
  while (sim.NextOutputTime() != INFINITY) {
    double due = sim.NextOutputTime();
    EXPECT_GE(due - lastDue, kChar - 1e-9);
    lastDue = due;
    got += sim.TakeOutput(due);
  }
  EXPECT_EQ(got, h + k);
}

// The delay runs from the STX and not from the command: confirmed at 2 with a delay of 0.8,
// nothing is in at 2.79. The simulator adds the closing comma to the scripted field.
TEST(SimInstrument, ReadingComesAfterItsDelay) {
  SimInstrument sim;
  sim.ScriptReadings({".062"});
  sim.SetReadingDelay(0.8);
  sim.Receive(Cmd(SimInstrument::kReadingRequest), 0);
  EXPECT_EQ(sim.TakeOutput(2), "\xbe");
  sim.Receive(kStx, 2);
  EXPECT_EQ(sim.TakeOutput(2.79), "");
  EXPECT_EQ(sim.TakeOutput(2.8 + 5 * kChar), ".062,");
  EXPECT_EQ(sim.ReadingRequests(), 1);

  // By default the instrument takes half a second to a second.
  SimInstrument natural;
  for (int i = 0; i < 20; ++i) {
    double t = i * 10.0;
    natural.Receive(Cmd(SimInstrument::kReadingRequest), t);
    // The echo must be taken first, or NextOutputTime would give the echo's time instead of the
    // reading's.
    natural.TakeOutput(t + 2);
    natural.Receive(kStx, t + 2);
    // Takes off the first character's own time on the line, leaving the delay alone.
    double first = natural.NextOutputTime() - (t + 2) - kChar;
    EXPECT_GE(first, 0.5);
    EXPECT_LE(first, 1.0);
    // Empties the line before the next round, ten seconds after this one began.
    natural.TakeOutput(t + 9);
  }
}

// Scripted fields are sent as they stand, even those that are no reading, such as "1 23" or the
// two-character "ab". Once the seven are used up, the generator answers with a four-character
// field and a comma.
TEST(SimInstrument, ScriptedReadingsAnswerInTurnThenTheGeneratorTakesOver) {
  SimInstrument sim;
  const std::vector<std::string> script = {"0.12", ".062", "/888", "51.2", "/HL ", "1 23", "ab"};
  sim.ScriptReadings(script);
  double t = 0;
  for (const auto& field : script) {
    EXPECT_EQ(Live(sim, t, SimInstrument::kReadingRequest, 1.5).Reply, field + ",");
  }
  std::string next = Live(sim, t, SimInstrument::kReadingRequest, 1.5).Reply;
  EXPECT_EQ(next.size(), 5u);
  EXPECT_EQ(next.back(), ',');
  EXPECT_EQ(sim.ReadingRequests(), static_cast<int>(script.size()) + 1);
}

// Builds a new simulator each time, so the result depends on the seed and n alone. The fixed delay
// of 0.6 leaves room for the whole reply within the 1 second waited.
std::vector<std::string> Readings(std::uint64_t seed, int n) {
  SimInstrument sim(InstrumentModel::MgM3_726, seed);
  sim.SetReadingDelay(0.6);
  std::vector<std::string> out;
  double t = 0;
  for (int i = 0; i < n; ++i) out.push_back(Live(sim, t, SimInstrument::kReadingRequest, 1).Reply);
  return out;
}

TEST(SimInstrument, DefaultReadingsAreRealisticAndRepeatable) {
  auto readings = Readings(7, 1500);
  int background = 0, peaks = 0, status = 0;
  for (const auto& r : readings) {
    ASSERT_EQ(r.size(), 5u) << r;
    ASSERT_EQ(r[4], ',');
    // A field that starts with '/' is a status; atof would turn it into 0, so it is counted and
    // skipped.
    if (r[0] == '/') {
      ++status;
      continue;
    }
    ASSERT_EQ(r[0], '.') << "a small reading is written .ddd: " << r;
    // atof stops at the comma: ".012," gives 0.012.
    double v = std::atof(r.c_str());
    if (v >= 0.005 && v <= 0.030) ++background;
    if (v > 0.05) ++peaks;
  }
  // 1200 of 1500 is four readings in five. Values above .030 and up to .05 count neither as
  // background nor as peaks, so the tallies need not add up to 1500.
  EXPECT_GT(background, 1200);
  EXPECT_GT(peaks, 5);
  EXPECT_GT(status, 3);
  EXPECT_LT(status, 100);
  // The first 50 of a long run equal a run of 50, so a reading does not depend on how many follow
  // it.
  EXPECT_EQ(Readings(7, 50), std::vector<std::string>(readings.begin(), readings.begin() + 50));
  EXPECT_NE(Readings(8, 50), Readings(7, 50));
}

// Each block has its own simulator, so no fault carries over into the next.
TEST(SimInstrument, EchoFaults) {
  {
    SimInstrument sim;
    sim.Faults().NoEcho = true;
    sim.Receive(Cmd(SimInstrument::kUnitsQuery), 0);
    EXPECT_EQ(sim.TakeOutput(10), "");
  }
  {
    SimInstrument sim;
    sim.Faults().EchoDelay = 2.5;
    sim.Receive(Cmd(SimInstrument::kUnitsQuery), 0);
    EXPECT_EQ(sim.TakeOutput(2.0), "");  // too late for the PC's 2-second wait
    EXPECT_EQ(sim.TakeOutput(2.6), "\xef");
  }
  {
    SimInstrument sim;
    ASSERT_TRUE(ApplyFaultName(sim.Faults(), "echo-noise"));
    double t = 0;
    Exchange e = Live(sim, t, SimInstrument::kUnitsQuery);
    // The echo byte is still there, but with noise beside it: a PC that compares the whole echo
    // would miss it, one that searches would find it. The reply is untouched.
    EXPECT_NE(e.Echo, "\xef");
    EXPECT_NE(e.Echo.find('\xef'), std::string::npos);
    EXPECT_EQ(e.Reply, " MG/M3 ,");
  }
}

TEST(SimInstrument, ReplyFaults) {
  {
    SimInstrument sim;
    sim.Faults().Silent = true;
    double t = 0;
    // A whole minute of waiting, so the missing reply can't be taken for a late one. The echo
    // still comes.
    Exchange e = Live(sim, t, SimInstrument::kReadingRequest, 60);
    EXPECT_EQ(e.Echo, "\xbe");
    EXPECT_EQ(e.Reply, "");
  }
  {
    SimInstrument sim;
    sim.Faults().ShortReplies = true;
    sim.ScriptReadings({".062"});
    double t = 0;
    // Five characters are cut to three, and the eight of the units reply to four.
    EXPECT_EQ(Live(sim, t, SimInstrument::kReadingRequest, 2).Reply, ".06");
    EXPECT_EQ(Live(sim, t, SimInstrument::kUnitsQuery).Reply, " MG/");
  }
  {
    SimInstrument sim;
    sim.Faults().Garbage = true;
    sim.ScriptReadings({".062"});
    double t = 0;
    std::string r = Live(sim, t, SimInstrument::kReadingRequest, 2).Reply;
    // Two characters longer than the ".062," it replaces, so both length and content are wrong.
    EXPECT_EQ(r.size(), 7u);
    EXPECT_NE(r.substr(0, 5), ".062,");
  }
  {
    SimInstrument sim;
    sim.Faults().NonComm = true;
    double t = 0;
    Exchange pre = Live(sim, t, SimInstrument::kPrePoll);
    EXPECT_EQ(pre.Echo, "\xed");
    // The pre-poll is silent on a healthy instrument, so an answer to it already gives this fault
    // away.
    EXPECT_EQ(pre.Reply, "/NCV,");
    EXPECT_EQ(Live(sim, t, SimInstrument::kReadingRequest, 2).Reply, "/NCV,");
  }
  {
    SimInstrument sim;
    sim.Faults().Disconnected = true;
    double t = 0;
    Exchange e = Live(sim, t, SimInstrument::kUnitsQuery);
    EXPECT_EQ(e.Echo + e.Reply, "");
    EXPECT_EQ(Logger(sim, t, "K", 1), "");
    // The bytes sent are still logged when disconnected; it is the answers that are missing.
    EXPECT_EQ(sim.ReceivedBytes(), Cmd(SimInstrument::kUnitsQuery) + kStx + "K");
  }
}

TEST(SimInstrument, FaultNames) {
  SimFaults f;
  // All names go onto the same f, so they must add up: a name that reset the others would fail the
  // combined check below.
  for (const char* name : {"no-echo", "late-echo", "silence", "garbage", "short", "noncomm", "disconnected"}) {
    EXPECT_TRUE(ApplyFaultName(f, name)) << name;
  }
  EXPECT_TRUE(f.NoEcho && f.EchoDelay > 2.0 && f.Silent && f.Garbage && f.ShortReplies && f.NonComm && f.Disconnected);
  // "none" clears what was set, and an unknown name is reported by false.
  EXPECT_TRUE(ApplyFaultName(f, "none"));
  EXPECT_FALSE(f.NoEcho || f.Silent || f.Disconnected);
  EXPECT_FALSE(ApplyFaultName(f, "sparks"));
}

// The control channel switches faults while the instrument runs and puts a
// burst of noise on the line, ahead of the next reply.
TEST(SimInstrument, ControlLinesSwitchFaultsAndSendNoiseBursts) {
  SimInstrument sim;
  sim.ScriptReadings({".062", ".063"});
  double t = 0;
  // The trailing newline is accepted, so a line can be passed on as it was read.
  EXPECT_TRUE(ApplyControlLine(sim, "disconnected\n", t));
  EXPECT_EQ(Live(sim, t, SimInstrument::kReadingRequest, 2).Reply, "");
  EXPECT_TRUE(ApplyControlLine(sim, "none", t));
  // The request made while disconnected used up no scripted reading: ".062" is still the next one.
  EXPECT_EQ(Live(sim, t, SimInstrument::kReadingRequest, 2).Reply, ".062,");

  ASSERT_TRUE(ApplyControlLine(sim, "burst 40", t));
  // The burst starts at t without any latency, so its last character is in at exactly 40 character
  // times.
  EXPECT_EQ(sim.PendingOutput(t + 40 * kChar), 40);
  const std::string noise = sim.TakeOutput(t + 40 * kChar);
  ASSERT_EQ(noise.size(), 40u);
  EXPECT_EQ(noise.find_first_of("0123456789.,"), std::string::npos) << "noise looks like a reply";
  // A command sent during the burst is answered after it.
  sim.Receive(Cmd(SimInstrument::kReadingRequest), t);
  // The echo queues behind the burst and can't be complete before 41 character times, so at 40.5
  // nothing is in.
  EXPECT_EQ(sim.TakeOutput(t + 40.5 * kChar), "");

  // No count, no number, a negative one, one too large, an unknown name and an empty line are each
  // refused.
  for (const char* bad : {"burst", "burst x", "burst -3", "burst 999999", "sparks", ""})
    EXPECT_FALSE(ApplyControlLine(sim, bad, t)) << "[" << bad << "]";
  EXPECT_FALSE(sim.Faults().Disconnected);
}

TEST(SimInstrument, LogsEveryByteWithItsTime) {
  SimInstrument sim;
  sim.Receive(Cmd(SimInstrument::kPrePoll), 1.5);
  sim.Receive(kStx, 3.5);
  sim.Receive("C07", 9);
  // ENQ, command byte and STX, then the three characters of "C07".
  ASSERT_EQ(sim.ReceivedLog().size(), 6u);
  EXPECT_EQ(sim.ReceivedLog()[1].Byte, 237);
  // Bytes handed over in one Receive share its time; they are not spread over the line as output
  // is.
  EXPECT_EQ(sim.ReceivedLog()[1].Time, 1.5);
  EXPECT_EQ(sim.ReceivedLog()[2].Time, 3.5);
  // The literal is split on purpose: C, 0 and 7 are hex digits, and joined to "\x02" they would be
  // read as part of the escape.
  EXPECT_EQ(sim.ReceivedBytes(),
            "\x05\xed\x02"
            "C07");
  sim.ClearReceivedLog();
  EXPECT_EQ(sim.ReceivedBytes(), "");
}

// One simulator runs through all steps, so the order counts: S reads back the interval that C07
// set, T the set-point from D000999. B empties the memory, which is why the F after it answers
// /AAA with a time of zeros.
TEST(SimLogger, ProgrammingCommandsAnswerWithinTheirWaits) {
  SimInstrument sim;
  double t = 0;
  struct Step {
    std::string sent;
    double wait;
    std::string reply;
  } steps[] = {
      {"K", 0.25, "MEMSTOR REV H"},
      {"O1", 0.25, ""},
      {"C07", 0.17, ""},
      {"S", 0.17, "C07"},
      {"D000999", 0.23, ""},
      {"T", 0.17, "D000999"},
      {"A960704143005", 0.34, "A960704143005"},
      {"H", 0.17, "H MG/M3 "},
      {"B", 0.12, "B"},
      {"F", 0.23, "F/AAA000000000000"},
  };
  for (const auto& s : steps) EXPECT_EQ(Logger(sim, t, s.sent, s.wait), s.reply) << s.sent;
  EXPECT_EQ(sim.DoubleCheck(), true);
  EXPECT_EQ(sim.IntervalCommand(), "C07");
  EXPECT_EQ(sim.SetPointCommand(), "D000999");
  EXPECT_EQ(sim.LoggerClock(), "960704143005");
  EXPECT_TRUE(sim.LoggerMemory().empty());
  Logger(sim, t, "O0", 0.25);
  EXPECT_EQ(sim.DoubleCheck(), false);
}

// DoubleCheck is an optional: it stays empty when the O command is not understood, which differs
// from the false that "O0" leaves.
TEST(SimLogger, OldFirmwareIgnoresDoubleCheck) {
  SimInstrument sim;
  sim.SetRevision('F');
  double t = 0;
  EXPECT_EQ(Logger(sim, t, "K", 0.25), "MEMSTOR REV F");
  Logger(sim, t, "O1", 0.25);
  EXPECT_FALSE(sim.DoubleCheck().has_value());
}

TEST(SimLogger, AnUnfinishedCommandIsForgotten) {
  // "D123." is what the PC sends for a set-point typed as 123.; the logger
  // waits for six characters, and the "T" that follows a moment later must
  // not complete it.
  SimInstrument sim;
  double t = 0;
  EXPECT_EQ(Logger(sim, t, "D123.", 0.23), "");
  // The set-point is still the one a new logger starts with, so the unfinished "D123." changed
  // nothing, and the T was read as a command of its own.
  EXPECT_EQ(Logger(sim, t, "T", 0.17), "D000050");
  EXPECT_EQ(Logger(sim, t, "C5", 0.17), "");
  EXPECT_EQ(Logger(sim, t, "S", 0.17), "C05");
  // Bytes that start no command are passed over.
  EXPECT_EQ(Logger(sim, t, "\r\nzS", 0.17), "C05");
}

// F gives the first record and each G the next. After the second record the two /III replies come
// from the end of the first set and from the empty second one; then follows ".062", and /AAA
// repeats once the data ends. Markers carry the time of the last record sent.
TEST(SimLogger, DownloadWalksTheDataSets) {
  SimInstrument sim;
  sim.LoggerMemory() = {
      {{".030", "960704090000"}, {"/HL,", "960704090500"}},
      {},
      {{".062", "050101235900"}},
  };
  double t = 0;
  std::vector<std::string> got;
  got.push_back(Logger(sim, t, "F", 0.23));
  for (int i = 0; i < 6; ++i) got.push_back(Logger(sim, t, "G", 0.23));
  const std::vector<std::string> expected = {
      "F.030960704090000", "G/HL,960704090500", "G/III960704090500", "G/III960704090500",
      "G.062050101235900", "G/AAA050101235900", "G/AAA050101235900",
  };
  EXPECT_EQ(got, expected);
  // "F" starts again from the first record.
  EXPECT_EQ(Logger(sim, t, "F", 0.23), "F.030960704090000");
}

TEST(SimLogger, DefaultMemoryHoldsTwoDataSetsOfTheLastCenturyWithAnAlarmCrossing) {
  for (std::uint64_t seed : {1, 3, 17}) {
    SimInstrument sim(InstrumentModel::MgM3_726, seed);
    ASSERT_EQ(sim.LoggerMemory().size(), 2u) << seed;
    double t = 0;
    EXPECT_EQ(Logger(sim, t, "T", 0.17), "D000050");
    // Starts at 1 because /III stands between sets: two sets give one marker.
    int sets = 1, samples = 0, rises = 0, falls = 0;
    bool above = false;
    std::string r = Logger(sim, t, "F", 0.23);
    // Bounds the loop, so a logger that never sends /AAA fails the test instead of hanging it.
    // substr(1, 4) skips the echoed F or G.
    for (int guard = 0; guard < 2000 && r.substr(1, 4) != "/AAA"; ++guard) {
      ASSERT_EQ(r.size(), 17u) << r;
      std::string field = r.substr(1, 4);
      if (field == "/III") {
        ++sets;
      } else {
        ++samples;
        // Status fields are left out, so they neither raise nor clear the alarm.
        if (field[0] == '.') {
          const bool high = std::atof(field.c_str()) >= 0.05;
          // Counts a change and not a level: .04, .06, .07, .04 gives one rise and one fall.
          rises += high && !above;
          falls += !high && above;
          above = high;
        }
        // After the letter and the four-character field the time is YYMMDDhhmmss: in
        // "F.030960704090000" the 96 is at 5, the month 07 at 7 and the day 04 at 9.
        EXPECT_EQ(r.substr(5, 2), "96");
        int month = std::stoi(r.substr(7, 2)), day = std::stoi(r.substr(9, 2));
        int hour = std::stoi(r.substr(11, 2)), minute = std::stoi(r.substr(13, 2));
        EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60) << r;
      }
      r = Logger(sim, t, "G", 0.23);
    }
    EXPECT_EQ(sets, 2) << seed;
    EXPECT_GT(samples, 20) << seed;
    // Each set raises the alarm over the default set-point and clears it.
    EXPECT_EQ(rises, 2) << seed;
    // As many falls as rises means that no set leaves the alarm on at its end.
    EXPECT_EQ(falls, 2) << seed;
  }
}

TEST(SimLogger, ReplyFaultsReachTheLoggerToo) {
  SimInstrument sim;
  sim.Faults().ShortReplies = true;
  double t = 0;
  // 10 of the 17 characters of a record arrive. The one-character answer to B can't be shortened
  // and comes whole.
  EXPECT_EQ(Logger(sim, t, "F", 0.23).size(), 10u);  // a record too short to use
  EXPECT_EQ(Logger(sim, t, "B", 0.12), "B");
}

// Each settable logger fault, by its vtx-sim name, and what the logger then
// answers where it would have answered well.
struct LoggerFaultCase {
  std::string Name;
  std::string Sent;
  // How long the PC listens. A reply that comes later reads as "", which is how late-reply shows
  // itself.
  double Wait;
  std::string Reply;
};
void PrintTo(const LoggerFaultCase& c, std::ostream* os) { *os << c.Name << " on " << c.Sent; }

class SimLoggerFault : public ::testing::TestWithParam<LoggerFaultCase> {};

// Sends the same command to a faulty and a healthy simulator. The second half guards the case
// itself: were the expected reply also the normal one, the fault would prove nothing.
TEST_P(SimLoggerFault, ChangesOnlyItsOwnAnswer) {
  const LoggerFaultCase& c = GetParam();
  SimInstrument sim;
  ASSERT_TRUE(ApplyFaultName(sim.Faults(), c.Name));
  double t = 0;
  EXPECT_EQ(Logger(sim, t, c.Sent, c.Wait), c.Reply);
  // Without the fault the same command is answered as usual.
  SimInstrument healthy;
  double t2 = 0;
  EXPECT_NE(Logger(healthy, t2, c.Sent, c.Wait), c.Reply);
}

INSTANTIATE_TEST_SUITE_P(Faults, SimLoggerFault,
                         ::testing::Values(LoggerFaultCase{"late-reply", "K", 0.25, ""},
                                           LoggerFaultCase{"readback-line-end", "S", 0.17, "C05\r\n"},
                                           LoggerFaultCase{"readback-line-end", "T", 0.17, "D000050\r\n"},
                                           LoggerFaultCase{"old-firmware", "K", 0.25, "MEMSTOR REV F"},
                                           LoggerFaultCase{"refuse-clock", "A960704143005", 0.34, ""},
                                           LoggerFaultCase{"refuse-clear", "B", 0.12, ""},
                                           LoggerFaultCase{"clock-line-end", "A960704143005", 0.34,
                                                           "A960704143005\r\n"},
                                           LoggerFaultCase{"clear-line-end", "B", 0.12, "B\r\n"}),
                         [](const auto& info) {
                           // The command letter is needed because readback-line-end is listed
                           // twice, for S and for T, and test names must differ.
                           std::string name = info.param.Name + "_" + info.param.Sent.substr(0, 1);
                           // GoogleTest refuses hyphens in names, so "late-reply" with K becomes
                           // "late_reply_K".
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Silence alone would not show a refusal, so the state is checked: the clock was never set and
// reads "", and the two data sets of a new logger are still there.
TEST(SimLogger, RefusedClockAndClearKeepTheirState) {
  SimInstrument sim;
  sim.Faults().RefuseClock = true;
  sim.Faults().RefuseClear = true;
  double t = 0;
  Logger(sim, t, "A960704143005", 0.34);
  Logger(sim, t, "B", 0.12);
  EXPECT_EQ(sim.LoggerClock(), "");
  EXPECT_EQ(sim.LoggerMemory().size(), 2u);
}

// The reply is delayed and not lost: nothing is in after 0.17 with a delay of 0.5, but it can be
// taken a second later.
TEST(SimLogger, LateReplyComesAfterTheWait) {
  SimInstrument sim;
  sim.Faults().LoggerReplyDelay = 0.5;
  double t = 0;
  EXPECT_EQ(Logger(sim, t, "H", 0.17), "");
  EXPECT_EQ(sim.TakeOutput(t + 1), "H MG/M3 ");
}

// The fault has the same effect as SetRevision('F'), but can be switched by name.
TEST(SimLogger, OldFirmwareFaultIgnoresDoubleCheck) {
  SimInstrument sim;
  sim.Faults().OldFirmware = true;
  double t = 0;
  Logger(sim, t, "O1", 0.25);
  EXPECT_FALSE(sim.DoubleCheck().has_value());
}

TEST(SimLogger, ADownloadCanBeCutShortAfterSomeRecords) {
  SimInstrument sim;
  sim.LoggerMemory() = {{{".030", "960704090000"}, {".031", "960704090500"}, {".032", "960704091000"}}};
  // Counts whole records: two arrive in full, and the third stops after 10 of its 17 characters,
  // in the middle of the date.
  sim.Faults().RecordsBeforeShort = 2;
  double t = 0;
  EXPECT_EQ(Logger(sim, t, "F", 0.23), "F.030960704090000");
  EXPECT_EQ(Logger(sim, t, "G", 0.23), "G.031960704090500");
  EXPECT_EQ(Logger(sim, t, "G", 0.23), "G.03296070");
}

}  // namespace
}  // namespace vtx
