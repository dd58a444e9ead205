// The real program in a real terminal where only the terminal or the device
// shows what goes wrong: flow-control and quit keys, the whole terminal state
// after each ending signal, the too-small notice, Home and End as terminals
// send them, a terminal that cannot place the cursor, the program's own
// terminal given as the port, and an instrument that goes away during a run.
#include <sstream>
#include <cstdio>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <regex>
#include <thread>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

bool ScreenHas(const ScreenLines& s, const std::string& text) {
  for (const auto& line : s)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class FaultsE2eTest : public E2eTest {
 protected:
  // From the title into the Operate menu.
  ::testing::AssertionResult OpenOperateMenu() {
    if (auto ok = PassTitle(); !ok) return ok;
    Choose(0);
    if (!Session().WaitUntil(OperateMenuShown)) return ::testing::AssertionFailure() << "no Operate menu\n" << Dump();
    return ::testing::AssertionSuccess();
  }

  // From the title to the live graph of a run at one-minute intervals.
  ::testing::AssertionResult StartRun() {
    if (auto ok = OpenOperateMenu(); !ok) return ok;
    Choose(0);
    if (auto ok = AnswerRunQuestions(".999"); !ok) return ok;
    if (!Session().WaitFor("Sample:")) return ::testing::AssertionFailure() << "no live graph\n" << Dump();
    return ::testing::AssertionSuccess();
  }
};

// Ctrl-S used to stop the terminal's output, and with it every screen write
// of the program, until Ctrl-Q; Ctrl-\ killed it with the terminal left raw.
struct ControlKeyCase {
  const char* Name;
  const char* Hex;
};
void PrintTo(const ControlKeyCase& c, std::ostream* os) { *os << c.Name; }

class ControlKeyE2eTest : public FaultsE2eTest, public ::testing::WithParamInterface<ControlKeyCase> {};

TEST_P(ControlKeyE2eTest, IsAnOrdinaryKeyThatNeitherFreezesNorEndsTheProgram) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  const std::string settings = t.TerminalSettingsReadable();
  EXPECT_NE(settings.find("-ixon"), std::string::npos) << settings;
  EXPECT_NE(settings.find("quit = <undef>"), std::string::npos) << settings;
  t.SendBytes(GetParam().Hex);
  // The screen still follows the keys, and the program is still there.
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Quit (Y/N)?")) << Dump();
  t.Send("y");
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(TerminalGivenBack());
}

INSTANTIATE_TEST_SUITE_P(Keys, ControlKeyE2eTest,
                         ::testing::Values(ControlKeyCase{"CtrlS", "13"}, ControlKeyCase{"CtrlBackslash", "1c"},
                                           ControlKeyCase{"CtrlQ", "11"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each ending signal, in a menu and on the live graph, gives the whole
// terminal back.
enum class Place { Menu, LiveGraph };
struct SignalCase {
  const char* Name;
  int Signal;
  Place Where;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.Name; }

class EndingSignalE2eTest : public FaultsE2eTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndingSignalE2eTest, GivesTheWholeTerminalBack) {
  const SignalCase& c = GetParam();
  std::unique_ptr<SimProcess> sim;
  if (c.Where == Place::LiveGraph) {
    sim = std::make_unique<SimProcess>();
    ASSERT_FALSE(sim->Pty().empty());
    Start({"VTX_COM2=" + sim->Pty()});
    ASSERT_TRUE(StartRun());
  } else {
    Start({"VTX_ADAPTER=none"});
    ASSERT_TRUE(PassTitle());
  }
  TmuxSession& t = Session();
  ASSERT_TRUE(t.AlternateScreen());
  pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, c.Signal), 0);
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  EXPECT_EQ(status, 128 + c.Signal);
  EXPECT_TRUE(TerminalGivenBack());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalE2eTest,
                         ::testing::Values(SignalCase{"SigintInAMenu", SIGINT, Place::Menu},
                                           SignalCase{"SigtermInAMenu", SIGTERM, Place::Menu},
                                           SignalCase{"SighupInAMenu", SIGHUP, Place::Menu},
                                           SignalCase{"SigquitInAMenu", SIGQUIT, Place::Menu},
                                           SignalCase{"SigintOnTheLiveGraph", SIGINT, Place::LiveGraph},
                                           SignalCase{"SigtermOnTheLiveGraph", SIGTERM, Place::LiveGraph},
                                           SignalCase{"SighupOnTheLiveGraph", SIGHUP, Place::LiveGraph},
                                           SignalCase{"SigquitOnTheLiveGraph", SIGQUIT, Place::LiveGraph}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FaultsE2eTest, KeysUnderTheTooSmallNoticeAreDroppedNotActedOn) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  t.Resize(80, 23);
  ASSERT_TRUE(t.WaitFor("VTX needs a terminal of at least 80 x 24.")) << Dump();
  // ESC, Y would quit from the hidden main menu.
  t.Send("Escape");
  t.Send("y");
  // Once the program has read them, the window grows again.
  ASSERT_TRUE(t.WaitUntil([&](const ScreenLines&) { return t.InputWaiting() == 0; })) << Dump();
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_FALSE(ScreenHas(t.Screen(), "Quit (Y/N)?")) << Dump();
  EXPECT_GT(t.ProgramPid(), 0);
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

// Home and End in each form terminals send, whatever the terminfo entry
// names: in the Configuration menu they move the bar to the first and last
// item (they used to read as ESC and leave the menu).
struct HomeEndCase {
  const char* Name;
  const char* HomeHex;
  const char* EndHex;
};
void PrintTo(const HomeEndCase& c, std::ostream* os) { *os << c.Name; }

class HomeEndE2eTest : public FaultsE2eTest, public ::testing::WithParamInterface<HomeEndCase> {};

TEST_P(HomeEndE2eTest, MoveTheBarToTheFirstAndLastItem) {
  const HomeEndCase& c = GetParam();
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  Choose(3);
  ASSERT_TRUE(t.WaitFor("Serial Port #:   COM2")) << Dump();
  ASSERT_TRUE(t.WaitFor("Double Check High Readings: NO")) << Dump();
  // End, then up one: the fourth item toggles.
  t.SendBytes(c.EndHex);
  t.Send("Up");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Double Check High Readings: YES")) << Dump();
  // Home, then down one: the second item toggles.
  t.Send("Down");
  t.SendBytes(c.HomeHex);
  t.Send("Down");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Serial Port #:   COM1")) << Dump();
  EXPECT_TRUE(ScreenHas(t.Screen(), "Double Check High Readings: YES")) << Dump();
  // End, Enter: Previous Menu.
  t.SendBytes(c.EndHex);
  t.Send("Enter");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, HomeEndE2eTest,
                         ::testing::Values(HomeEndCase{"CsiTilde", "1b 5b 31 7e", "1b 5b 34 7e"},
                                           HomeEndCase{"CsiLetter", "1b 5b 48", "1b 5b 46"},
                                           HomeEndCase{"Ss3Letter", "1b 4f 48", "1b 4f 46"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FaultsE2eTest, ATerminalThatCannotPlaceTheCursorIsRefusedBeforeAnythingIsDrawn) {
  TmuxSession& t = Start({"TERM=dumb"});
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  EXPECT_EQ(status, 1);
  ScreenLines lines;
  for (const auto& line : t.Screen())
    if (!line.empty()) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u) << Dump();
  EXPECT_EQ(lines[0], "vtx: terminal type \"dumb\" cannot place the cursor: a full-screen one is needed");
  EXPECT_EQ(lines[1], "VTX-EXIT=1");
  EXPECT_TRUE(TerminalGivenBack());
}

// A terminal without colours (vt100 has reverse video, no colours) still
// shows where the highlight is: the menu's highlighted item in reverse
// video, the other items plain.
class MonochromeE2eTest : public E2eTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(MonochromeE2eTest, TheHighlightIsReverseVideo) {
  std::vector<std::string> env = GetParam();
  env.push_back("VTX_ADAPTER=none");
  TmuxSession& t = Start(env);
  ASSERT_TRUE(PassTitle());
  const std::string screen = t.ScreenWithAttributes();
  // tmux writes its own resets to the default colours (39, 49); no colour is set.
  EXPECT_FALSE(std::regex_search(screen, std::regex("\033\\[([34][0-7]|[34]8;)"))) << screen;
  std::istringstream lines(screen);
  std::string line, highlighted, plain;
  while (std::getline(lines, line)) {
    if (line.find("Operate Instrument") != std::string::npos) highlighted = line;
    if (line.find("Display Stored Data") != std::string::npos) plain = line;
  }
  EXPECT_NE(highlighted.find("\033[7mOperate Instrument"), std::string::npos) << highlighted;
  ASSERT_FALSE(plain.empty()) << screen;
  EXPECT_EQ(plain.find("\033[7m"), std::string::npos) << plain;
  EXPECT_EQ(QuitFromMainMenu(), 0) << Dump();
}

// A terminal without colours, and NO_COLOR on one that has them.
INSTANTIATE_TEST_SUITE_P(Terminals, MonochromeE2eTest,
                         ::testing::Values(std::vector<std::string>{"TERM=vt100"},
                                           std::vector<std::string>{"NO_COLOR=1"}),
                         [](const auto& info) { return info.index == 0 ? "WithoutColours" : "NoColorSet"; });

TEST_F(FaultsE2eTest, TheProgramsOwnTerminalIsAPortThatDoesNotAnswer) {
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=/dev/tty"});
  ASSERT_TRUE(OpenOperateMenu());
  Choose(1);
  ASSERT_TRUE(t.WaitFor("No Response On ComPort #2")) << Dump();
  ScreenLines s = t.Screen();
  EXPECT_EQ(Columns(s[10], 25, 55), "║   No Response On ComPort #2 ║");
  const std::string settings = t.TerminalSettingsReadable();
  EXPECT_EQ(settings.find("speed 1200 baud"), std::string::npos) << settings;
  t.Send("x");
  ASSERT_TRUE(t.WaitUntil(OperateMenuShown)) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
  EXPECT_TRUE(TerminalGivenBack());
}

// The instrument goes away during a run (the simulator killed, as an adapter
// is pulled): the program sleeps between readings instead of spinning on the
// hung-up device, and finds the instrument again when it comes back under
// the same name. The CPU is measured over 30 s of real time, so the suite is
// named Slow*.
using SlowFaultsE2eTest = FaultsE2eTest;

TEST_F(SlowFaultsE2eTest, AnInstrumentThatGoesAwayCostsNoCpuAndIsFoundAgainWhenItReturns) {
  const std::string link = PathOf("instrument");
  auto sim = std::make_unique<SimProcess>("--link " + link);
  ASSERT_FALSE(sim->Pty().empty());
  TmuxSession& t = Start({"VTX_COM2=" + link});
  ASSERT_TRUE(StartRun());
  // The first reading is due at once; the guard only bounds a hang.
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) { return s.size() > 2 && Columns(s[2], 71, 74) != "    "; }, 60))
      << Dump();
  sim->Kill(SIGKILL);
  sim.reset();

  const pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);
  const long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(30));
  const double cpu = static_cast<double>(CpuTicks(pid) - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  // A spin takes the whole 30 s; a sleeping program a few ticks.
  RecordProperty("cpu_seconds_in_30_s", std::to_string(cpu));
  std::printf("CPU of vtx in 30 s with the instrument gone: %.2f s\n", cpu);
  EXPECT_LT(cpu, 0.5) << cpu << " s of CPU in 30 s";
  ASSERT_EQ(t.ProgramPid(), pid) << Dump();

  // The instrument comes back under the same name: the next open finds it.
  sim = std::make_unique<SimProcess>("--link " + link);
  ASSERT_FALSE(sim->Pty().empty());
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Test HALTED: <ESC>= Done | P= Print Graph")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(OperateMenuShown)) << Dump();
  Choose(1);
  ASSERT_TRUE(t.WaitFor("Press Any Key To Continue")) << Dump();
  const std::string line = t.Cells(12, 33, 52);
  EXPECT_TRUE(std::regex_match(line, std::regex(R"([ .0-9]{4} mg/m3  [0-2][0-9]:[0-5][0-9]:[0-5][0-9])")))
      << "[" << line << "]\n"
      << Dump();
  t.Send("x");
  ASSERT_TRUE(t.WaitUntil(OperateMenuShown)) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

}  // namespace
}  // namespace vtx::test
