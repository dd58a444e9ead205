// make demo as a newcomer meets it: scripts/demo.sh in an 80 x 24 terminal
// whose shell has no locale set. The demonstration's own tmux gives the
// program all 24 rows and draws its glyphs in UTF-8; after a quit the script
// ends with status 0 and leaves no simulator, no tmux session and no
// temporary file behind.
#include <dirent.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

// The simulators whose command line names the folder, by pid.
std::vector<std::string> SimulatorsIn(const std::string& folder) {
  std::vector<std::string> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string comm = ReadFile("/proc/" + pid + "/comm");
    if (comm != "vtx-sim\n") continue;
    std::string command = ReadFile("/proc/" + pid + "/cmdline");
    for (char& c : command)
      if (c == '\0') c = ' ';
    if (command.find(folder) != std::string::npos) found.push_back(pid + ": " + command);
  }
  closedir(proc);
  return found;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.push_back(entry.path().filename().string());
  return names;
}

class DemoScriptE2eTest : public E2eTest {
 protected:
  void SetUp() override {
    for (const char* sub : {"tmp", "tmux", "demo"}) std::filesystem::create_directory(PathOf(sub));
  }
  // A tmux command on the demonstration's own server.
  std::string DemoTmux(const std::string& args) {
    return RunCapture("env -u TMUX TMUX_TMPDIR=" + PathOf("tmux") + " tmux " + args + " 2>/dev/null");
  }
};

TEST_F(DemoScriptE2eTest, FitsAnEightyByTwentyFourTerminalAndLeavesNothingBehindAfterAQuit) {
  // No locale in the shell, as on a fresh machine; scratch folders stand in
  // for /tmp, tmux's socket folder and the demonstration's folder.
  TmuxSession& t = StartCommand(std::string(VTX_SOURCE_DIR) + "/scripts/demo.sh " + VTX_BINARY_DIR,
                                {"LANG=", "LC_ALL=", "LC_CTYPE=", "VTX_SOUND=off", "TMPDIR=" + PathOf("tmp"),
                                 "TMUX_TMPDIR=" + PathOf("tmux"), "VTX_DEMO_DIR=" + PathOf("demo")},
                                80, 24);
  // The script drives the program to its run and hands it over: the live
  // graph with its message line on the last of the 24 rows.
  ASSERT_TRUE(t.WaitUntil(
      [](const ScreenLines& s) { return s.size() == 24 && s[23].find("<ESC> to Halt Sampling") != std::string::npos; },
      60))
      << Dump();
  EXPECT_EQ(DemoTmux("list-windows -a -F '#{window_width}x#{window_height}'"), "80x24\n");
  const std::string screen = Dump();
  EXPECT_NE(screen.find("DEMO.001"), std::string::npos) << screen;
  // The graph's axis in braille dots, not tmux's stand-ins for a terminal
  // without UTF-8.
  EXPECT_NE(screen.find("\u2847"), std::string::npos) << screen;

  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Test HALTED: <ESC>= Done")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Quit (Y/N)?")) << Dump();
  t.Send("y");
  int status = -1;
  ASSERT_TRUE(t.WaitForExit(status)) << Dump();
  EXPECT_EQ(status, 0) << Dump();
  EXPECT_EQ(SimulatorsIn(Dir()), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(PathOf("tmp")), std::vector<std::string>{});
  EXPECT_EQ(DemoTmux("list-sessions"), "");
  EXPECT_TRUE(std::filesystem::exists(PathOf("demo/DEMO.001")));
}

}  // namespace
}  // namespace vtx::test
