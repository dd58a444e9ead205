// A terminal that takes no output for a while (a stalled ssh link, a frozen
// emulator) must not stop the program: a sampling run goes on drawing into
// it. The terminal here is a pty whose master nobody reads; the program's
// side runs in a child process, so a write that blocks shows as a child
// that never reports back, and the test ends it instead of hanging.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock/linux_waiter.h"
#include "platform/display_grid.h"
#include "platform/serial/linux_serial.h"
#include "platform/terminal/linux_terminal.h"
#include "tests/support/tmux_replay.h"

namespace vtx {
namespace {

constexpr int kFrames = 200;  // each redraws every cell: far more than a pty holds

// Frame i: its number on the first row, every other cell the letter of i.
DisplayGrid Frame(int i) {
  DisplayGrid grid;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      DisplayCell& cell = grid.Cells[r][c];
      cell.Glyph = static_cast<char32_t>('A' + i % 26);
      cell.Fg = (i + r) % 8;
      cell.Bg = (i + c) % 8;
    }
  char number[32];
  std::snprintf(number, sizeof number, "FRAME %04d", i);
  for (int c = 0; number[c] != '\0'; ++c) {
    grid.Cells[0][c].Glyph = static_cast<char32_t>(number[c]);
    grid.Cells[0][c].Fg = 7;
    grid.Cells[0][c].Bg = 0;
  }
  return grid;
}

// A pipe byte from the child, within a bound that only a fault reaches.
bool AwaitByte(int fd, int boundMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, boundMs) <= 0) return false;
  char byte;
  return read(fd, &byte, 1) == 1;
}

void Report(int fd) {
  const char byte = 1;
  if (write(fd, &byte, 1) != 1) _exit(3);
}

// Written straight to the terminal once nothing waits any more, so the test
// knows it has read everything: a pty may drop what its master has not read
// when the slave's last holder goes, so the child stays until then.
constexpr std::string_view kDrained = "<<drained>>";

// A variable set for one test and put back after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class StalledTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = kScreenRows;
    size.ws_col = kScreenCols;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    ASSERT_EQ(pipe(toParent_), 0);
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    for (int fd : {master_, slave_, toParent_[0], toParent_[1]})
      if (fd >= 0) close(fd);
  }

  // Runs body in a child on the pty's slave side; the parent keeps the master.
  void InChild(void (*body)(int slave, int report)) {
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(master_);
      close(toParent_[0]);
      body(slave_, toParent_[1]);
      _exit(0);
    }
    close(slave_);
    slave_ = -1;
    close(toParent_[1]);
    toParent_[1] = -1;
  }

  // What the terminal was sent, read until the child's end mark (not
  // included), or as far as a bound that only a fault reaches.
  std::optional<std::string> ReadUntilDrained() {
    std::string bytes;
    char buffer[4096];
    for (int quiet = 0; quiet < 200 && bytes.find(kDrained) == std::string::npos;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) {
        ++quiet;
        continue;
      }
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t mark = bytes.find(kDrained);
    if (mark == std::string::npos) return std::nullopt;
    return bytes.substr(0, mark);
  }

  // Reads the terminal, as a terminal that takes output again does, until
  // the child reports.
  bool ReadUntilReport(int boundMs) {
    char buffer[4096];
    for (int waited = 0; waited < boundMs; waited += 50) {
      pollfd p[2] = {{toParent_[0], POLLIN, 0}, {master_, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      if (p[0].revents & POLLIN) return AwaitByte(toParent_[0], 0);
      if ((p[1].revents & POLLIN) && read(master_, buffer, sizeof buffer) <= 0) return false;
    }
    return false;
  }

  int master_ = -1, slave_ = -1;
  int toParent_[2] = {-1, -1};
  pid_t child_ = -1;
  termios before_{};
  // No start-up question: nobody on the master would answer it.
  ScopedVariable term_{"TERM", "xterm-256color"}, graphics_{"VTX_GRAPHICS", "braille"};
};

TEST_F(StalledTerminal, ScreensAreDrawnOnAndTheNewestIsShownOnceItTakesOutputAgain) {
  InChild([](int slave, int report) {
    LinuxTerminal terminal(slave, slave);
    for (int i = 0; i < kFrames; ++i) terminal.Present(Frame(i));
    Report(report);  // every screen handed over while nobody read
    // As the pump does: wait for room, then read keys, which sends what waits.
    for (int round = 0; round < 4000; ++round) {
      if (const int fd = terminal.PendingOutputFd(); fd >= 0) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 50);
      }
      terminal.Read();
      if (terminal.PendingOutputFd() < 0) break;
    }
    if (terminal.PendingOutputFd() >= 0 || write(slave, kDrained.data(), kDrained.size()) < 0) _exit(4);
    // Held open until the test has read everything; the terminal stays as
    // drawn, for the replay.
    poll(nullptr, 0, 30000);  // the test ends the child sooner
    _exit(0);
  });
  ASSERT_TRUE(AwaitByte(toParent_[0], 20000)) << "a screen write blocked on a terminal that took nothing";
  const std::optional<std::string> bytes = ReadUntilDrained();
  ASSERT_TRUE(bytes) << "what waited was never sent";

  test::TmuxReplay replay(kScreenCols, kScreenRows);
  if (!replay.Ready()) GTEST_SKIP() << "tmux is not available";
  ASSERT_TRUE(replay.Feed(*bytes));
  const test::EmulatedScreen screen = replay.Screen();
  std::string first;
  for (int c = 0; c < 10; ++c) first += static_cast<char>(screen.Rows[0][c].Glyph);
  EXPECT_EQ(first, "FRAME 0199");
  const char letter = static_cast<char>('A' + (kFrames - 1) % 26);
  for (int r = 1; r < kScreenRows; r += 6)
    EXPECT_EQ(static_cast<char>(screen.Rows[r][40].Glyph), letter) << "row " << r;
}

TEST_F(StalledTerminal, WhatWaitsGoesOutWhenNoScreenIsHeldBack) {
  InChild([](int slave, int report) {
    LinuxTerminal terminal(slave, slave);
    // Screens until one fills the terminal: it is the newest, drawn in part,
    // and nothing is held back behind it.
    int shown = 0;
    while (terminal.PendingOutputFd() < 0 && shown < kFrames) terminal.Present(Frame(shown++));
    Report(report);
    for (int round = 0; round < 4000 && terminal.PendingOutputFd() >= 0; ++round) {
      pollfd p{terminal.PendingOutputFd(), POLLOUT, 0};
      poll(&p, 1, 50);
      terminal.Read();
    }
    if (terminal.PendingOutputFd() >= 0 || write(slave, kDrained.data(), kDrained.size()) < 0) _exit(4);
    poll(nullptr, 0, 30000);  // the test ends the child sooner
    _exit(0);
  });
  ASSERT_TRUE(AwaitByte(toParent_[0], 20000)) << "a screen write blocked on a terminal that took nothing";
  const std::optional<std::string> bytes = ReadUntilDrained();
  ASSERT_TRUE(bytes) << "the rest of the screen stayed waiting while the terminal had room";
}

TEST_F(StalledTerminal, TheWayOutGivesTheModesBackWithoutWaitingForIt) {
  InChild([](int slave, int report) {
    LinuxTerminal terminal(slave, slave);
    for (int i = 0; i < kFrames; ++i) terminal.Present(Frame(i));
    terminal.Close();
    Report(report);
    _exit(0);
  });
  ASSERT_TRUE(AwaitByte(toParent_[0], 20000)) << "the way out waited for a terminal that took nothing";
  termios after{};
  ASSERT_EQ(tcgetattr(master_, &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before_.c_lflag & (ICANON | ECHO)) << "the modes were not given back";
}

TEST_F(StalledTerminal, AWaitEndsOnceTheTerminalTakesOutputAgain) {
  InChild([](int slave, int report) {
    LinuxTerminal terminal(slave, slave);
    LinuxSerialPort port([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    int keyboard[2];
    if (pipe(keyboard) != 0) _exit(3);
    LinuxWaiter waiter(port, keyboard[0]);
    waiter.WatchOutputOf(&terminal);
    for (int i = 0; i < kFrames; ++i) terminal.Present(Frame(i));
    if (terminal.PendingOutputFd() < 0) _exit(4);
    Report(report);
    waiter.Wait(60, false);  // a key wait with no key coming
    Report(report);
    _exit(0);
  });
  ASSERT_TRUE(AwaitByte(toParent_[0], 20000)) << "a screen write blocked on a terminal that took nothing";
  // Reading makes room; the held screen must not wait for the next key.
  EXPECT_TRUE(ReadUntilReport(20000)) << "the wait slept on while the terminal could take the held screen";
}

TEST(TerminalOutput, TheInheritedDescriptorStaysBlocking) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ScopedVariable term("TERM", "xterm-256color"), graphics("VTX_GRAPHICS", "braille");
  {
    LinuxTerminal terminal(slave, slave);
    terminal.Present(Frame(0));
    EXPECT_EQ(fcntl(slave, F_GETFL) & O_NONBLOCK, 0) << "the shell's descriptor would be left non-blocking";
  }
  EXPECT_EQ(fcntl(slave, F_GETFL) & O_NONBLOCK, 0);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace vtx
