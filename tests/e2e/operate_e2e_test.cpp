// The real program against the real simulator over a pseudo-terminal: the
// single sample, a missing port, and a short sampling run. The run waits
// for its first reading in real time (up to a minute), so its suite is named
// Slow*: --gtest_filter=-Slow* or ctest -E ^Slow leaves it out of quick runs.
#include <cmath>
#include <regex>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

bool OperateMenuShown(const ScreenLines& s) {
  return s.size() >= 14 && Columns(s[9], 30, 50) == "╔[Operate Menu]═════╗" &&
         Columns(s[10], 32, 48) == "Start Auto Sample";
}

class OperateE2eTest : public E2eTest {
 protected:
  // From the title to the Operate menu, its item on line `downs` chosen.
  ::testing::AssertionResult OpenOperateItem(int downs) {
    if (auto ok = PassTitle(); !ok) return ok;
    Choose(0);
    if (!Session().WaitUntil(OperateMenuShown)) return ::testing::AssertionFailure() << "no Operate menu\n" << Dump();
    Choose(downs);
    return ::testing::AssertionSuccess();
  }

  // ESC out of the Operate menu and quit; the exit status.
  int LeaveOperateMenuAndQuit() {
    if (!Session().WaitUntil(OperateMenuShown)) return -1;
    Session().Send("Escape");
    if (!Session().WaitUntil(MainMenuShown)) return -1;
    return QuitFromMainMenu();
  }
};

TEST_F(OperateE2eTest, TakeOneSampleShowsTheReadingTheUnitsAndTheTime) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=" + sim.Pty()});
  ASSERT_TRUE(OpenOperateItem(1));
  ASSERT_TRUE(t.WaitFor("   Data      Time  ")) << Dump();
  // The whole exchange takes a few seconds of handshake waits.
  ASSERT_TRUE(t.WaitFor("Press Any Key To Continue")) << Dump();
  const std::string line = t.Cells(12, 33, 52);
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(([ .0-9]{4}|/.{3}) mg/m3  [0-2][0-9]:[0-5][0-9]:[0-5][0-9])")))
      << "[" << line << "]\n"
      << Dump();
  t.Send("x");
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();
}

TEST_F(OperateE2eTest, AMissingPortIsReportedInItsBox) {
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=" + PathOf("no-such-port")});
  ASSERT_TRUE(OpenOperateItem(1));
  ASSERT_TRUE(t.WaitFor("No Response On ComPort #2")) << Dump();
  ScreenLines s = t.Screen();
  EXPECT_EQ(Columns(s[9], 25, 55), "╔═════════════════════════════╗");
  EXPECT_EQ(Columns(s[10], 25, 55), "║   No Response On ComPort #2 ║");
  EXPECT_EQ(Columns(s[11], 25, 55), "║   Serial Port Not Active    ║");
  EXPECT_EQ(Columns(s[12], 25, 55), "╚═════════════════════════════╝");
  t.Send("x");
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();
}

int Int16At(const std::string& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                   static_cast<unsigned char>(bytes[at + 1]) << 8);
}

using SlowSamplingE2eTest = OperateE2eTest;

// The simulator's readings (seed 1) are low background, all above .001.
TEST_F(SlowSamplingE2eTest, ShortRunStoresTheReadingAndLogsTheAlarm) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = Start({"VTX_COM2=" + sim.Pty()});
  ASSERT_TRUE(OpenOperateItem(0));
  const std::pair<const char*, const char*> answers[] = {
      {"Enter a Filename (8 characters max):", "RUN"},
      {"Enter Sample Interval (1-60) Min.:", "1"},
      {"Enter Summary Interval (0-60) min.:", "0"},
      {"Enter Display Period (Hour,Day,Week):", "HOUR"},
      {"Enter Alarm level (.000-.999) mg/m3:", ".001"},
  };
  for (const auto& [prompt, answer] : answers) {
    ASSERT_TRUE(t.WaitFor(prompt)) << prompt << "\n" << Dump();
    t.Type(answer);
    t.Send("Enter");
  }
  ASSERT_TRUE(t.WaitFor("Sample:")) << Dump();
  // The first reading comes at the next whole minute: a guard, not a timing.
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) { return s.size() > 2 && Columns(s[2], 71, 74) != "    "; }, 90))
      << Dump();
  const ScreenLines shown = t.Screen();
  const std::string value = Columns(shown[2], 71, 74);
  const std::string header = shown[0];

  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Test HALTED: <ESC>= Done | P= Print Graph")) << Dump();
  t.Send("Escape");
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();

  ASSERT_TRUE(std::regex_match(value, std::regex(R"([ .0-9]{4})"))) << "[" << value << "]";
  const std::string data = ReadFile(PathOf("RUN.001"));
  ASSERT_GE(data.size(), 6u);
  EXPECT_EQ(data.size() % 6, 0u);
  EXPECT_EQ(Int16At(data, 0), static_cast<int>(std::lround(std::stod(value) * 1000)));

  const std::string log = ReadFile(PathOf("ALARM.LOG"));
  const std::string line = log.substr(0, log.find("\r\n"));
  ASSERT_EQ(line.size(), 61u) << "[" << log << "]";
  EXPECT_EQ(line.substr(0, 11), value + " mg/m3 ");
  EXPECT_EQ(line.substr(29), "  above Alarm level: .001 mg/m3 ");
  // The logged time is the reception time shown in the header.
  EXPECT_NE(header.find(line.substr(11, 8)), std::string::npos) << header;
  EXPECT_EQ(log.find("below Alarm level"), std::string::npos);
}

}  // namespace
}  // namespace vtx::test
