// The real program in a terminal: title, main menu, quitting, signals,
// a terminal that is too small, and an idle program that does not spin.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

const std::string kMaker = "D e l v a n e    I n s t r u m e n t";
const std::string kTitle = "Vantor Communications Interface Program";
const std::string kVersion = "V 1.36  6/22/99";

// Each end column is the start column plus the text's length minus one: the 36 characters of
// kMaker fill columns 23 to 58, the 39 of kTitle 21 to 59. The size check comes first because an
// early capture can hold fewer lines, and s[14] must exist before it is read.
bool TitleLinesShown(const ScreenLines& s) {
  return s.size() >= 15 && Columns(s[11], 23, 22 + static_cast<int>(kMaker.size())) == kMaker &&
         Columns(s[13], 21, 20 + static_cast<int>(kTitle.size())) == kTitle &&
         Columns(s[14], 33, 32 + static_cast<int>(kVersion.size())) == kVersion;
}

// Masking the second byte with 0xFC gives A0 for A0 to A3 only, so a frame character such as E2 95
// 90 does not count. The i + 1 bound also covers an empty line.
bool HasBraille(const std::string& line) {
  // U+2800..U+28FF are E2 A0..A3 xx in UTF-8.
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (static_cast<unsigned char>(line[i]) == 0xE2 && (static_cast<unsigned char>(line[i + 1]) & 0xFC) == 0xA0)
      return true;
  return false;
}

using StartupE2eTest = E2eTest;

TEST_F(StartupE2eTest, TextTitleThenMenuThenQuitGivesTheTerminalBack) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(t.WaitUntil(TitleLinesShown)) << Dump();
  const ScreenLines title = t.Screen();
  for (std::size_t row = 0; row < 11 && row < title.size(); ++row) EXPECT_FALSE(HasBraille(title[row])) << row + 1;

  ASSERT_TRUE(PassTitle());
  ScreenLines s = t.Screen();
  EXPECT_EQ(Columns(s[0], 21, 59), kTitle);
  EXPECT_EQ(Columns(s[10], 29, 46), "Operate Instrument");
  EXPECT_EQ(Columns(s[14], 29, 40), "Exit Program");
  // That the title key is consumed, not left for the menu, is shown on
  // virtual time (Startup.AKeyEndsTheTitleAtTheNextStepAndIsConsumed).

  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Quit (Y/N)?")) << Dump();
  s = t.Screen();
  // A frame character takes three bytes but one column, so each of these rows compares as 15
  // columns.
  EXPECT_EQ(Columns(s[10], 33, 47), "╔═════════════╗");
  EXPECT_EQ(Columns(s[11], 33, 47), "║ Quit (Y/N)? ║");
  EXPECT_EQ(Columns(s[12], 33, 47), "╚═════════════╝");

  t.Send("y");
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(t.AlternateScreen());
}

TEST_F(StartupE2eTest, AnyOtherKeyAtTheQuitQuestionGoesBackToTheMenu) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Quit (Y/N)?")) << Dump();
  t.Send("n");
  // Both conditions must hold in one capture; requiring the question to be gone keeps a screen
  // from before the key took effect from passing.
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    for (const auto& line : s)
      if (line.find("Quit (Y/N)?") != std::string::npos) return false;
    return MainMenuShown(s);
  })) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

TEST_F(StartupE2eTest, GraphicsTitleShowsTheLogoAboveTheTextLines) {
  TmuxSession& t = Start({});
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    if (!TitleLinesShown(s)) return false;
    // TitleLinesShown has already required 15 lines, so rows 1 to 11 can be indexed.
    for (int row = 1; row <= 11; ++row)
      if (HasBraille(s[static_cast<size_t>(row - 1)])) return true;
    return false;
  })) << Dump();
  ASSERT_TRUE(PassTitle());
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

TEST_F(StartupE2eTest, SigtermInAMenuGivesTheTerminalBack) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  pid_t pid = t.ProgramPid();
  // kill with pid 0 would signal the test's own process group, so a program that was not found
  // must end the test here.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  // 143 is 128 + 15, the shell's status for SIGTERM. A program killed outright gives the same
  // number, so it is the alternate-screen check that tells whether the screen was given back.
  EXPECT_EQ(status, 143);
  EXPECT_FALSE(t.AlternateScreen());
}

TEST_F(StartupE2eTest, TooSmallTerminalIsToldSoAndRedrawnWhenItGrows) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"}, 80, 23);
  ASSERT_TRUE(t.WaitFor("VTX needs a terminal of at least 80 x 24.")) << Dump();
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) { return TitleLinesShown(s) || MainMenuShown(s); })) << Dump();
  ASSERT_TRUE(PassTitle());
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

// A spin detector, not a benchmark: a waiting program uses next to no CPU.
TEST_F(StartupE2eTest, WaitingInTheMainMenuUsesAlmostNoCpu) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"});
  ASSERT_TRUE(PassTitle());
  pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);
  // Taken after the title, so the cost of starting up is not counted.
  long before = CpuTicks(pid);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Dividing by the measured time allows for a sleep that overruns. At 100 ticks per second over 3
  // s, the limit of 0.10 is reached at 30 ticks.
  double cpu = static_cast<double>(CpuTicks(pid) - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  EXPECT_LT(cpu / wall, 0.10) << cpu << " s of CPU in " << wall << " s";
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

}  // namespace
}  // namespace vtx::test
