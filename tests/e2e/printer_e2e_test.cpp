// The real program printing the alarm log to printers that go wrong as a
// user meets them: a named pipe whose reader takes a little and goes away,
// and a print command that tries the terminal (writes on it, asks it for an
// answer). The program lives on, says "Printer Not Ready", and the screen
// and the terminal stay its own.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

bool FilesMenuShown(const ScreenLines& s) {
  return s.size() >= 16 && Columns(s[8], 29, 51) == "╔[Files Menu]═════════╗";
}

bool Shows(const ScreenLines& s, const std::string& text) {
  for (const auto& line : s)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The signals a running process ignores, from /proc.
unsigned long long IgnoredSignals(pid_t pid) {
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 16);
  return 0;
}

class PrinterE2eTest : public E2eTest {
 protected:
  // An alarm log of 200 lines: its printout is many times what the
  // printer's pipe holds.
  void WriteAlarmLog() {
    std::ofstream log(PathOf("ALARM.LOG"), std::ios::binary);
    for (int i = 0; i < 200; ++i)
      log << " .512 mg/m3 10:" << (10 + i % 50) << ":00  03-14-1996  above Alarm level: .500 mg/m3 \r\n";
  }

  // Starts the program with the printer and opens the alarm log viewer.
  ::testing::AssertionResult OpenViewer(const std::string& printer) {
    WriteAlarmLog();
    TmuxSession& t = Start({"VTX_PRINTER=" + printer});
    if (auto ok = PassTitle(); !ok) return ok;
    Choose(1);  // "Display Stored Data"
    if (!t.WaitUntil(FilesMenuShown)) return ::testing::AssertionFailure() << "no Files menu\n" << Dump();
    Choose(3);  // "View Alarm Log"
    if (!t.WaitFor("P=Print Data")) return ::testing::AssertionFailure() << "no alarm log viewer\n" << Dump();
    return ::testing::AssertionSuccess();
  }

  // Waits for the alert, or for the end of the program.
  ::testing::AssertionResult NotReadyShown() {
    TmuxSession& t = Session();
    t.WaitUntil([](const ScreenLines& s) { return Shows(s, "Printer Not Ready") || Shows(s, "VTX-EXIT="); });
    if (!Shows(t.Screen(), "Printer Not Ready")) return ::testing::AssertionFailure() << "no alert\n" << Dump();
    return ::testing::AssertionSuccess();
  }

  // Back from the viewer to the main menu, quit, and the terminal as it was.
  void QuitFromViewer() {
    TmuxSession& t = Session();
    t.Send("Escape");
    ASSERT_TRUE(t.WaitUntil(FilesMenuShown)) << Dump();
    t.Send("Escape");
    ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
    EXPECT_EQ(QuitFromMainMenu(), 0) << Dump();
    EXPECT_TRUE(TerminalGivenBack());
  }
};

TEST_F(PrinterE2eTest, APipeWhoseReaderGoesAwayIsAPrintoutThatDidNotGetThrough) {
  const std::string fifo = PathOf("printer");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader: a pipe of one page, so the printout is still going out
  // when the reader has gone, however fast the program is.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // the test's alone
  ASSERT_GE(reader, 0);
  ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  ASSERT_TRUE(OpenViewer(fifo));
  TmuxSession& t = Session();
  const pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);
  // A broken pipe anywhere is a failed write, never the end of the program.
  EXPECT_NE(IgnoredSignals(pid) & (1ull << (SIGPIPE - 1)), 0u);

  t.Send("p");
  // Takes a little, as head -c 200 would, and goes.
  char taken[200];
  ssize_t got = 0;
  EXPECT_TRUE(t.WaitUntil([&](const ScreenLines&) { return (got = read(reader, taken, sizeof taken)) > 0; }))
      << "nothing was printed\n"
      << Dump();
  close(reader);

  ASSERT_TRUE(NotReadyShown());
  EXPECT_EQ(t.ProgramPid(), pid);
  t.Send("x");
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    return !Shows(s, "Printer Not Ready") && Shows(s, "Vantor Communications Interface Program") &&
           Shows(s, "P=Print Data");
  })) << Dump();
  QuitFromViewer();
}

// The command has no terminal: what it writes to /dev/tty never reaches the
// screen, and asking /dev/tty for an answer fails at once instead of
// stopping it (the printout then waited for it for ever). Its failure is a
// printout that did not get through, and the screen is whole after it.
TEST_F(PrinterE2eTest, APrintCommandCannotReachTheTerminal) {
  ASSERT_TRUE(OpenViewer("|echo JUNK >/dev/tty; read answer </dev/tty; cat >/dev/tty"));
  TmuxSession& t = Session();
  const ScreenLines before = t.Screen();
  t.Send("p");
  ASSERT_TRUE(NotReadyShown());
  const ScreenLines alert = t.Screen();
  EXPECT_FALSE(Shows(alert, "JUNK")) << Dump();
  EXPECT_FALSE(Shows(alert, "File Name:")) << Dump();  // the printout's page header
  t.Send("x");
  EXPECT_TRUE(t.WaitUntil([&](const ScreenLines& s) { return s == before; })) << "before:\n"
                                                                              <<
      [&] {
        std::string out;
        for (const auto& line : before) out += line + "\n";
        return out;
      }() << "after:\n" << Dump();
  QuitFromViewer();
}

}  // namespace
}  // namespace vtx::test
