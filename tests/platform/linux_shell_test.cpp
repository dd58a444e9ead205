// The command interpreter on Linux, run for real: COMSPEC names a short
// script that records how it was started. The display is a recorder, and
// the terminal a pipe, so the banner can be read back.
#include "platform/process/linux_shell.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/error_numbers.h"
#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using test::ReadFileBytes;
using test::TempDirectory;
using test::WriteFileBytes;

struct ProgramCase {
  const char* Name;
  const char* Comspec;
  const char* Shell;
  const char* Want;
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.Name; }
class ShellProgramChoice : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ShellProgramChoice, ComspecThenShellThenBinSh) {
  const ProgramCase& c = GetParam();
  EXPECT_EQ(ShellProgram(c.Comspec, c.Shell), c.Want);
}

const ProgramCase kProgramCases[] = {
    {"ComspecFirst", "/usr/bin/command", "/bin/bash", "/usr/bin/command"},
    {"ShellWithoutComspec", nullptr, "/bin/bash", "/bin/bash"},
    {"AnEmptyComspecCountsAsAbsent", "", "/bin/bash", "/bin/bash"},
    {"BinShWithoutEither", nullptr, nullptr, "/bin/sh"},
    {"BinShWhenBothAreEmpty", "", "", "/bin/sh"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ShellProgramChoice, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Records the display's suspends and resumes, and what the script had
// written by the time the display came back.
class RecordingDisplay : public Display {
 public:
  void Present(const DisplayGrid&) override {}
  void Suspend() override { ++suspends; }
  void Resume() override {
    ++resumes;
    atResume = ReadFileBytes("ran.txt");
  }
  int suspends = 0, resumes = 0;
  std::string atResume;
};

// Sets an environment variable for the test's length.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void WriteScript(const std::string& name, const std::string& body, mode_t mode = 0755) {
  WriteFileBytes(name, "#!/bin/sh\n" + body);
  chmod(name.c_str(), mode);
}

class LinuxShellTest : public ::testing::Test {
 protected:
  LinuxShellTest() {
    EXPECT_EQ(pipe(terminal_), 0);
    fcntl(terminal_[0], F_SETFL, O_NONBLOCK);
  }
  ~LinuxShellTest() override {
    close(terminal_[0]);
    close(terminal_[1]);
  }
  std::string TerminalOutput() {
    char buf[512];
    ssize_t n = read(terminal_[0], buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }

  TempDirectory dir_;
  int terminal_[2] = {-1, -1};
  RecordingDisplay display_;
};

TEST_F(LinuxShellTest, RunsComspecWithoutArgumentsAndWaitsForItsEnd) {
  // The script is interrupted by itself: with the interrupt at its default,
  // as a started program expects it, the script ends there.
  WriteScript("command.sh",
              "echo \"args $#\" > ran.txt\nsleep 0.2\necho done >> ran.txt\nkill -INT $$\necho survived >> ran.txt\n");
  ScopedEnv comspec("COMSPEC", (dir_.Path() + "/command.sh").c_str());
  ScopedEnv shell("SHELL", "/nonexistent/shell");
  ScopedEnv term("TERM", "xterm-256color");
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);

  LinuxShell linuxShell(display_, terminal_[1]);
  const ShellRun run = linuxShell.Run("Type EXIT to return to VTX");
  EXPECT_TRUE(run.Started);
  EXPECT_EQ(run.Error, kNoError);
  EXPECT_EQ(run.Program, dir_.Path() + "/command.sh");
  EXPECT_EQ(display_.suspends, 1);
  EXPECT_EQ(display_.resumes, 1);
  EXPECT_EQ(display_.atResume, "args 0\ndone\n");  // it had ended when the display came back
  // The banner on a clear screen, in the terminal's own words for it.
  EXPECT_EQ(TerminalOutput(), "\033[H\033[2JType EXIT to return to VTX\r\n");
  // The program's own interrupt handling is as it was.
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The program ignores the broken-pipe signal; the interpreter, and every
// pipeline typed in it, starts with it at its default.
TEST_F(LinuxShellTest, TheInterpreterGetsTheBrokenPipeSignalAtItsDefault) {
  WriteScript("command.sh", "grep SigIgn /proc/$$/status > ran.txt\n");
  ScopedEnv comspec("COMSPEC", (dir_.Path() + "/command.sh").c_str());
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  LinuxShell linuxShell(display_, terminal_[1]);
  const ShellRun run = linuxShell.Run("banner");
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(run.Started);
  const std::string line = display_.atResume;
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::strtoull(line.c_str() + 7, nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST_F(LinuxShellTest, RunsShellWhenComspecIsNotSet) {
  WriteScript("login.sh", "echo login > ran.txt\n");
  ScopedEnv comspec("COMSPEC", nullptr);
  ScopedEnv shell("SHELL", (dir_.Path() + "/login.sh").c_str());
  LinuxShell linuxShell(display_, terminal_[1]);
  EXPECT_TRUE(linuxShell.Run("banner").Started);
  EXPECT_EQ(display_.atResume, "login\n");
}

struct FailureCase {
  const char* Name;
  const char* Program;  // in the test's folder
  bool Script;
  ErrorNumber Error;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name; }
class LinuxShellFailure : public LinuxShellTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LinuxShellFailure, ReportsItAndTakesTheTerminalBack) {
  const FailureCase& c = GetParam();
  if (c.Script) WriteScript(c.Program, "echo ran > ran.txt\n", 0644);
  ScopedEnv comspec("COMSPEC", (dir_.Path() + "/" + c.Program).c_str());
  LinuxShell linuxShell(display_, terminal_[1]);
  const ShellRun run = linuxShell.Run("banner");
  EXPECT_FALSE(run.Started);
  EXPECT_EQ(run.Error, c.Error);
  EXPECT_EQ(display_.suspends, 1);
  EXPECT_EQ(display_.resumes, 1);
  EXPECT_FALSE(std::filesystem::exists("ran.txt"));
}

const FailureCase kFailureCases[] = {
    {"NoSuchProgram", "missing-shell", false, kFileNotFound},
    {"NotExecutable", "plain.sh", true, kPermissionDenied},
};
INSTANTIATE_TEST_SUITE_P(Cases, LinuxShellFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
