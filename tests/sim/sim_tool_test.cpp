// Starts the built vtx-sim and talks to it over its pseudo-terminal through
// the real serial port, as the program does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serial/linux_serial.h"
#include "tests/support/temp_directory.h"

namespace vtx {
namespace {

constexpr int kPatienceMs = 5000;  // generous: nothing here should take a tenth of it

class SimTool : public ::testing::Test {
 protected:
  void TearDown() override { Stop(); }

  // Starts vtx-sim and returns the first line it prints.
  std::string Start(const std::vector<std::string>& extra = {}) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      std::string tool = std::string(VTX_BINARY_DIR) + "/vtx-sim";
      std::vector<std::string> args = {tool, "--quiet", "--seed", "4", "--link", link_};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(tool.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    stdout_ = out[0];
    std::string line;
    while (line.find('\n') == std::string::npos) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, kPatienceMs) != 1) break;
      char buf[256];
      ssize_t n = read(stdout_, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    return line.substr(0, line.find('\n'));
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
        poll(nullptr, 0, 10);
      }
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
      exitedCleanly_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      pid_ = -1;
    }
    if (stdout_ >= 0) close(stdout_);
    stdout_ = -1;
  }

  // Collects from the port until stop appears or the patience runs out.
  static std::string ReadUntil(SerialPort& port, char stop, int patienceMs = kPatienceMs) {
    std::string got;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    while (got.find(stop) == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
      pollfd p{port.PollFd(), POLLIN, 0};
      poll(&p, 1, 50);
      if (int n = port.Available(); n > 0) got += port.Read(n);
    }
    return got;
  }

  test::TempDirectory scratch_{test::TempDirectory::Enter::No};
  std::string link_ = scratch_.PathOf("com1");
  pid_t pid_ = -1;
  int stdout_ = -1;
  bool exitedCleanly_ = false;
};

TEST_F(SimTool, AnswersTheUnitsHandshakeOverItsTerminal) {
  std::string path = Start();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << "first line: " << path;
  char target[256] = {};
  ASSERT_GT(readlink(link_.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(path, target);

  LinuxSerialPort port([&](const std::string& name) -> std::optional<std::string> {
    if (name == "VTX_COM1") return link_;
    return std::nullopt;
  });
  // Twice, closing the port in between as every exchange does.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(port.Open('1'), kNoError) << "round " << round;
    ASSERT_EQ(port.Write("\x05\xef"), kNoError);
    EXPECT_EQ(ReadUntil(port, '\xef'), "\xef");
    ASSERT_EQ(port.Write("\x02"), kNoError);
    EXPECT_EQ(ReadUntil(port, ','), " MG/M3 ,");
    port.Close();
  }

  Stop();
  EXPECT_TRUE(exitedCleanly_);
  EXPECT_NE(access(link_.c_str(), F_OK), 0) << "the link is removed at the end";
}

// A line written to the control pipe changes the running simulator: it goes
// silent, then answers again; the pipe is gone when it ends.
TEST_F(SimTool, ControlPipeSwitchesAFaultWhileItRuns) {
  const std::string control = scratch_.PathOf("control");
  ASSERT_EQ(Start({"--control", control}).rfind("/dev/pts/", 0), 0u);
  LinuxSerialPort port([&](const std::string& name) -> std::optional<std::string> {
    if (name == "VTX_COM1") return link_;
    return std::nullopt;
  });
  auto tell = [&](const std::string& line) {
    int fd = open(control.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    close(fd);
  };
  ASSERT_EQ(port.Open('1'), kNoError);
  tell("disconnected\n");
  poll(nullptr, 0, 200);
  ASSERT_EQ(port.Write("\x05\xef"), kNoError);
  EXPECT_EQ(ReadUntil(port, '\xef', 1000), "");  // an echo comes within milliseconds
  tell("none\n");
  poll(nullptr, 0, 200);
  ASSERT_EQ(port.Write("\x05\xef"), kNoError);
  EXPECT_EQ(ReadUntil(port, '\xef'), "\xef");
  port.Close();
  Stop();
  EXPECT_TRUE(exitedCleanly_);
  EXPECT_NE(access(control.c_str(), F_OK), 0) << "the control pipe is removed at the end";
}

}  // namespace
}  // namespace vtx
