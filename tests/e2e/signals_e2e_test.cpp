// Signals in every kind of screen of the real program: a field, the live
// graph, the table display, the directory chooser, a printout that cannot go
// out (a print command that reads nothing, a named pipe nobody reads), and
// the command shell with a script that waits. An ending signal (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT) gives the whole terminal back, releases the
// serial port, ends the print command and cuts no data file; a size change
// (SIGWINCH) leaves the program going, with the same screen drawn again.
// The main menu's ending signals are in faults_e2e_test.cpp.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

enum class Screen { MainMenu, Field, LiveGraph, Table, Chooser, PrintToCommand, PrintToPipe, Shell };

const char* ScreenName(Screen s) {
  switch (s) {
    case Screen::MainMenu: return "the main menu";
    case Screen::Field: return "a field";
    case Screen::LiveGraph: return "the live graph";
    case Screen::Table: return "the table display";
    case Screen::Chooser: return "the directory chooser";
    case Screen::PrintToCommand: return "a printout to a command that reads nothing";
    case Screen::PrintToPipe: return "a printout to a pipe nobody reads";
    case Screen::Shell: return "the shell";
  }
  return "?";
}

struct SignalCase {
  std::string Name;
  Screen Where;
  int Signal;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.Name << " (" << ScreenName(c.Where) << ")"; }

bool FilesMenuShown(const ScreenLines& s) {
  return s.size() >= 16 && Columns(s[8], 29, 51) == "╔[Files Menu]═════════╗";
}

// One stored record: .062 mg/m3 on a day of 1996.
const std::string kDataRecord("\x3E\x00\xB5\xC6\x00\x50", 6);

class SignalsE2eTest : public E2eTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  std::string Link() const { return PathOf("instrument"); }

  // Starts the program and brings it to the case's screen.
  ::testing::AssertionResult Reach(Screen where) {
    std::vector<std::string> env = {"VTX_COM2=" + Link()};
    {
      std::ofstream data(PathOf("DATA.001"), std::ios::binary);
      data << kDataRecord;
    }
    const std::string script = PathOf("command.sh");
    {
      std::ofstream out(script);
      out << "#!/bin/sh\necho in the shell\nread answer\n";
    }
    chmod(script.c_str(), 0755);
    env.push_back("COMSPEC=" + script);
    if (where == Screen::PrintToCommand) env.push_back("VTX_PRINTER=|sleep 600");
    if (where == Screen::PrintToPipe) {
      const std::string fifo = PathOf("printer");
      if (mkfifo(fifo.c_str(), 0600) != 0) return ::testing::AssertionFailure() << "mkfifo";
      env.push_back("VTX_PRINTER=" + fifo);
    }
    if (where == Screen::LiveGraph) {
      sim_ = std::make_unique<SimProcess>("--link " + Link());
      if (sim_->Pty().empty()) return ::testing::AssertionFailure() << "no simulator";
    }
    TmuxSession& t = Start(env);
    if (auto ok = PassTitle(); !ok) return ok;
    auto fail = [&](const char* what) { return ::testing::AssertionFailure() << what << "\n" << Dump(); };
    switch (where) {
      case Screen::MainMenu: return ::testing::AssertionSuccess();
      case Screen::Field:
      case Screen::LiveGraph: {
        Choose(0);
        if (!t.WaitUntil(OperateMenuShown)) return fail("no Operate menu");
        Choose(0);
        for (const auto& [prompt, answer] : ShortRunAnswers(".999")) {
          if (!t.WaitFor(prompt)) return fail(prompt.c_str());
          if (where == Screen::Field) {
            t.Type("4");  // half typed
            return ::testing::AssertionSuccess();
          }
          t.Type(answer);
          t.Send("Enter");
        }
        if (!t.WaitFor("Sample:")) return fail("no live graph");
        // The first reading is due at once; it is in the file before the signal.
        if (!t.WaitUntil([](const ScreenLines& s) { return s.size() > 2 && Columns(s[2], 71, 74) != "    "; }, 60))
          return fail("no first reading");
        return ::testing::AssertionSuccess();
      }
      default: break;
    }
    Choose(1);  // "Display Stored Data"
    if (!t.WaitUntil(FilesMenuShown)) return fail("no Files menu");
    t.Send("Enter");  // "Load File to Memory"
    if (!t.WaitFor("DATA.001      ")) return fail("no chooser");
    if (where == Screen::Chooser) return ::testing::AssertionSuccess();
    t.Send("Enter");
    if (!t.WaitFor(" filename ")) return fail("not loaded");
    if (where == Screen::Shell) {
      Choose(2);  // from "Display Graph Mode" to "Use DOS Shell"
      if (!t.WaitFor("in the shell")) return fail("no shell");
      return ::testing::AssertionSuccess();
    }
    t.Send("Up");  // "Display Text Mode"
    t.Send("Enter");
    if (!t.WaitFor("Summary Interval (0-60) min: ")) return fail("no summary question");
    t.Send("Enter");
    if (!t.WaitFor("P=Print Data")) return fail("no table");
    if (where == Screen::Table) return ::testing::AssertionSuccess();
    t.Send("p");
    if (where == Screen::PrintToPipe) {
      if (!t.WaitFor("Printer Not Ready")) return fail("no printer alert");
    } else {
      // The command reads nothing; the printout stands waiting for it.
      printCommand_ = 0;
      if (!t.WaitUntil([&](const ScreenLines&) { return (printCommand_ = FindProcess(t.ProgramPid(), "sleep")) > 0; }))
        return fail("no print command");
    }
    return ::testing::AssertionSuccess();
  }

  // The parent of a process, 0 when it is not there.
  static pid_t ParentOf(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
  }

  // A process of the given name below the program (a child, or the child
  // of a shell it started), 0 when there is none.
  static pid_t FindProcess(pid_t root, const std::string& name) {
    if (root <= 0) return 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc")) {
      const std::string pid = task.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::string stat = ReadFile("/proc/" + pid + "/stat");
      const auto close = stat.rfind(')');
      if (close == std::string::npos || stat.substr(stat.find('(') + 1, close - stat.find('(') - 1) != name) continue;
      const pid_t parent = ParentOf(static_cast<pid_t>(std::stoi(pid)));
      if (parent == root || (parent > 0 && ParentOf(parent) == root)) return static_cast<pid_t>(std::stoi(pid));
    }
    return 0;
  }

  // Every data file holds whole 6-byte records.
  ::testing::AssertionResult NoFileCut() {
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
      const std::string name = entry.path().filename().string();
      if (name.size() != 7 && name.size() != 8) continue;
      if (name.find('.') == std::string::npos ||
          name.substr(name.find('.') + 1).find_first_not_of("0123456789") != std::string::npos)
        continue;
      if (entry.file_size() % 6 != 0 || entry.file_size() == 0)
        return ::testing::AssertionFailure() << name << " holds " << entry.file_size() << " bytes";
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<SimProcess> sim_;
  pid_t printCommand_ = 0;
};

TEST_P(SignalsE2eTest, EndsWithEverythingGivenBackOrGoesOnAfterASizeChange) {
  const SignalCase& c = GetParam();
  ASSERT_TRUE(Reach(c.Where));
  TmuxSession& t = Session();
  const pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);

  if (c.Signal == SIGWINCH && c.Where == Screen::Shell) {
    // The new size reaches the program while the shell has the terminal;
    // when the shell ends, the program draws its menu again.
    t.Resize(90, 30);
    EXPECT_FALSE(t.WaitFor("VTX-EXIT=", 2)) << Dump();
    t.Send("Enter");
    ASSERT_TRUE(t.WaitUntil(FilesMenuShown)) << Dump();
  } else if (c.Signal == SIGWINCH) {
    const ScreenLines before = t.Screen();
    // tmux tells the program of the new size with SIGWINCH.
    t.Resize(90, 30);
    ASSERT_TRUE(t.WaitUntil(
        [&](const ScreenLines& s) {
          if (s.size() < 25) return false;
          for (int row = 0; row < 25; ++row)
            if (Columns(s[static_cast<size_t>(row)], 1, 80) != Columns(before[static_cast<size_t>(row)], 1, 80))
              return false;
          return true;
        },
        10))
        << Dump();
  }
  if (c.Signal == SIGWINCH) {
    EXPECT_EQ(t.ProgramPid(), pid) << Dump();
    // Still going: it answers a signal as it would have before.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(t.WaitForExit(status)) << Dump();
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_TRUE(TerminalGivenBack());
    return;
  }

  ASSERT_EQ(kill(pid, c.Signal), 0);
  int status = -1;
  if (c.Where == Screen::Shell && (c.Signal == SIGINT || c.Signal == SIGQUIT)) {
    // Ctrl-C and Ctrl-\ at the prompt belong to the shell: the program
    // behind it goes on and takes the terminal back when the shell ends.
    EXPECT_FALSE(t.WaitForExit(status, 2)) << Dump();
    EXPECT_EQ(t.ProgramPid(), pid);
    t.Send("Enter");
    ASSERT_TRUE(t.WaitUntil(FilesMenuShown)) << Dump();
    t.Send("Escape");
    ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
    EXPECT_EQ(QuitFromMainMenu(), 0);
  } else {
    ASSERT_TRUE(t.WaitForExit(status)) << Dump();
    EXPECT_EQ(status, 128 + c.Signal);
  }
  EXPECT_TRUE(TerminalGivenBack());
  if (sim_) {
    EXPECT_TRUE(PortFree(Link()));
  }
  EXPECT_TRUE(NoFileCut());
  if (c.Where == Screen::LiveGraph) {
    EXPECT_EQ(ReadFile(PathOf("RUN.001")).size(), 6u);
  }
  if (printCommand_ > 0) {
    // The print command ends with the program.
    EXPECT_TRUE(t.WaitUntil([&](const ScreenLines&) { return kill(printCommand_, 0) != 0; }, 10))
        << "print command " << printCommand_ << " still there";
  }
}

std::vector<SignalCase> AllCases() {
  const std::pair<const char*, Screen> screens[] = {
      {"Field", Screen::Field},     {"LiveGraph", Screen::LiveGraph},           {"Table", Screen::Table},
      {"Chooser", Screen::Chooser}, {"PrintToCommand", Screen::PrintToCommand}, {"PrintToPipe", Screen::PrintToPipe},
      {"Shell", Screen::Shell},
  };
  const std::pair<const char*, int> signals[] = {
      {"Sigint", SIGINT}, {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}, {"Sigquit", SIGQUIT}, {"Sigwinch", SIGWINCH}};
  std::vector<SignalCase> cases = {{"SigwinchInTheMainMenu", Screen::MainMenu, SIGWINCH}};
  for (const auto& [screen, where] : screens)
    for (const auto& [signal, number] : signals) cases.push_back({std::string(signal) + "In" + screen, where, number});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, SignalsE2eTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace vtx::test
