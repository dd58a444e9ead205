#include "platform/serial/linux_serial.h"

#include <fcntl.h>
#include <cstdio>
#include <sys/mount.h>
#include <sched.h>
#include <poll.h>
#include <stdlib.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/error_numbers.h"
#include "platform/clock/linux_waiter.h"
#include "tests/support/temp_directory.h"
#include "ui/no_response_box.h"

namespace vtx {
namespace {

EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(SerialDevicePath, ComesFromTheEnvironmentWithTtySDefaults) {
  struct Case {
    char digit;
    std::map<std::string, std::string> env;
    std::string expected;
  } cases[] = {
      {'1', {}, "/dev/ttyS0"},
      {'2', {}, "/dev/ttyS1"},
      {'1', {{"VTX_COM1", "/dev/pts/7"}}, "/dev/pts/7"},
      {'2', {{"VTX_COM1", "/dev/pts/7"}, {"VTX_COM2", "/tmp/com2"}}, "/tmp/com2"},
      {'2', {{"VTX_COM1", "/dev/pts/7"}}, "/dev/ttyS1"},
      {'1', {{"VTX_COM1", ""}}, "/dev/ttyS0"},
      {'3', {{"VTX_COM3", "/dev/pts/1"}}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SerialDevicePath(c.digit, FakeEnv(c.env)), c.expected) << "port " << c.digit;
  }
}

TEST(SerialErrors, ErrnoBecomesTheSystemsNumbers) {
  struct Case {
    int err, expected;
  } cases[] = {{ENOENT, 68}, {ENXIO, 68}, {ENODEV, 68},    {EBUSY, 68}, {EWOULDBLOCK, 68}, {EACCES, 70},
               {EPERM, 70},  {EIO, 57},   {ETIMEDOUT, 24}, {EBADF, 52}, {EINVAL, 57},      {ENOTTY, 57}};
  for (const auto& c : cases)
    EXPECT_EQ(ErrorNumberFromErrno(c.err, ErrnoSource::Device), ErrorNumber(c.expected)) << c.err;
}

// A pseudo-terminal pair: the test holds the master end, the port opens the
// slave as its device.
class PtyPort : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    char name[256];
    ASSERT_EQ(ptsname_r(master_, name, sizeof name), 0);
    slavePath_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
  }
  EnvLookup Env() const { return FakeEnv({{"VTX_COM1", slavePath_}}); }

  // Waits (at most a few seconds) until fd is readable.
  static bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 5000) == 1 && (p.revents & POLLIN);
  }

  // Reads from the master until want bytes came or a few seconds passed.
  std::string ReadMaster(std::size_t want) {
    std::string got;
    while (got.size() < want && WaitReadable(master_)) {
      char buf[256];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  int master_ = -1;
  std::string slavePath_;
};

TEST_F(PtyPort, OpensRaw1200Baud8N2WithoutHandshake) {
  LinuxSerialPort port(Env());
  ASSERT_EQ(port.Open('1'), kNoError);
  ASSERT_TRUE(port.IsOpen());
  ASSERT_GE(port.PollFd(), 0);

  termios tio{};
  ASSERT_EQ(tcgetattr(port.PollFd(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B1200));
  EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B1200));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_cflag & PARENB);
  EXPECT_TRUE(tio.c_cflag & CLOCAL);
  EXPECT_TRUE(tio.c_cflag & CREAD);
  EXPECT_FALSE(tio.c_cflag & CRTSCTS);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(tio.c_oflag & OPOST);
  EXPECT_EQ(tio.c_cc[VMIN], 0);
  EXPECT_EQ(tio.c_cc[VTIME], 0);

  int flags = fcntl(port.PollFd(), F_GETFL);
  EXPECT_TRUE(flags & O_NONBLOCK);
  EXPECT_TRUE(fcntl(port.PollFd(), F_GETFD) & FD_CLOEXEC);

  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.PollFd(), -1);
}

TEST_F(PtyPort, CarriesEveryByteValueBothWays) {
  LinuxSerialPort port(Env());
  ASSERT_EQ(port.Open('1'), kNoError);
  EXPECT_EQ(port.Available(), 0);
  EXPECT_EQ(port.Read(10), "");

  // Control characters and bytes above 127 pass untouched in both directions.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));

  ASSERT_EQ(write(master_, all.data(), all.size()), 256);
  std::string got;
  while (got.size() < all.size() && WaitReadable(port.PollFd())) {
    int waiting = port.Available();
    ASSERT_GT(waiting, 0);
    got += port.Read(waiting);
  }
  EXPECT_EQ(got, all);
  EXPECT_EQ(port.Available(), 0);

  ASSERT_EQ(port.Write(all), kNoError);
  EXPECT_EQ(ReadMaster(all.size()), all);
}

TEST_F(PtyPort, ReadTakesNoMoreThanAsked) {
  LinuxSerialPort port(Env());
  ASSERT_EQ(port.Open('1'), kNoError);
  ASSERT_EQ(write(master_, " MG/M3 ,", 8), 8);
  while (port.Available() < 8 && WaitReadable(port.PollFd())) {
  }
  ASSERT_EQ(port.Available(), 8);
  EXPECT_EQ(port.Read(3), " MG");
  EXPECT_EQ(port.Available(), 5);
  EXPECT_EQ(port.Read(99), "/M3 ,");
}

TEST_F(PtyPort, MissingDeviceAndClosedPortGiveTheirNumbers) {
  LinuxSerialPort missing(FakeEnv({{"VTX_COM1", "/nonexistent/vtx-com1"}}));
  EXPECT_EQ(missing.Open('1'), ErrorNumber(68));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Write("x"), ErrorNumber(52));
  EXPECT_EQ(missing.Available(), 0);
  EXPECT_EQ(missing.Read(5), "");

  LinuxSerialPort port(Env());
  EXPECT_EQ(port.Open('3'), ErrorNumber(68));
  ASSERT_EQ(port.Open('1'), kNoError);
  port.Close();
  EXPECT_EQ(port.Write("\x05\xbe"), ErrorNumber(52));
}

TEST_F(PtyPort, NotADeviceIsAnIoError) {
  char dir[] = "/tmp/vtx-serial-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/plain";
  int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  LinuxSerialPort port(FakeEnv({{"VTX_COM1", file}}));
  EXPECT_EQ(port.Open('1'), ErrorNumber(57));
  EXPECT_FALSE(port.IsOpen());
  unlink(file.c_str());
  rmdir(dir);
}

TEST_F(PtyPort, TwoPortsNeverShareTheDevice) {
  LinuxSerialPort first(Env());
  LinuxSerialPort second(Env());
  ASSERT_EQ(first.Open('1'), kNoError);
  EXPECT_EQ(second.Open('1'), ErrorNumber(68));
  EXPECT_FALSE(second.IsOpen());
  // The failed attempt left the holder working.
  ASSERT_EQ(first.Write("ok"), kNoError);
  EXPECT_EQ(ReadMaster(2), "ok");

  first.Close();
  EXPECT_EQ(second.Open('1'), kNoError);
}

TEST_F(PtyPort, ReopensWhileSomeoneElseHoldsTheTerminal) {
  // The simulator keeps the slave open; the port must still open again and
  // again around each exchange.
  int holder = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  LinuxSerialPort port(Env());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(port.Open('1'), kNoError) << "open " << i;
    port.Close();
  }
  close(holder);
}

TEST_F(PtyPort, InputWaitingBeforeTheOpenIsDiscarded) {
  int holder = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  termios tio{};
  tcgetattr(holder, &tio);
  cfmakeraw(&tio);
  tcsetattr(holder, TCSANOW, &tio);
  ASSERT_EQ(write(master_, "stale", 5), 5);
  ASSERT_TRUE(WaitReadable(holder));  // it has reached the terminal

  LinuxSerialPort port(Env());
  ASSERT_EQ(port.Open('1'), kNoError);
  EXPECT_EQ(port.Available(), 0);
  close(holder);
}

TEST_F(PtyPort, WriteToAStuckLineGivesUpWithTheTimeOutNumber) {
  LinuxSerialPort port(Env());
  port.SetWriteTimeoutMs(50);
  ASSERT_EQ(port.Open('1'), kNoError);
  // Nobody reads the master, so the terminal's buffer fills and stays full.
  std::string block(1 << 20, 'x');
  EXPECT_EQ(port.Write(block), ErrorNumber(24));
  EXPECT_TRUE(port.IsOpen());
}

// A pty whose master end the test holds and can close, as a USB adapter is
// pulled or a simulator ends.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[256] = {};
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0)
      slave = name;
  }
  ~Pty() { Hangup(); }
  void Hangup() {
    if (master >= 0) close(master);
    master = -1;
  }
  int master = -1;
  std::string slave;
};

TEST(SerialHangup, AHungUpDeviceIsNoLongerWatchedAndTheNextOpenFindsTheNewOne) {
  test::TempDirectory dir{test::TempDirectory::Enter::No};
  const std::string link = dir.PathOf("com1");
  auto first = std::make_unique<Pty>();
  ASSERT_FALSE(first->slave.empty());
  ASSERT_EQ(symlink(first->slave.c_str(), link.c_str()), 0);
  LinuxSerialPort port(FakeEnv({{"VTX_COM1", link}}));
  ASSERT_EQ(port.Open('1'), kNoError);
  const int fd = port.PollFd();
  ASSERT_GE(fd, 0);

  int keyboard[2];
  ASSERT_EQ(pipe(keyboard), 0);
  LinuxWaiter waiter(port, keyboard[0]);
  first->Hangup();
  // A hung-up terminal polls ready (POLLHUP, and POLLIN too) at once, for
  // ever: the waiter must stop watching it rather than return every time.
  waiter.Wait(0.05, true);
  EXPECT_EQ(port.PollFd(), -1);
  // The port stays open, so the sends go on reporting their errors.
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.Available(), 0);
  EXPECT_NE(port.Write("\x05\xbe"), kNoError);
  EXPECT_EQ(port.PollFd(), -1);

  // The adapter comes back under the same name: the next open works again
  // and is watched again.
  port.Close();
  Pty second;
  ASSERT_FALSE(second.slave.empty());
  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink(second.slave.c_str(), link.c_str()), 0);
  ASSERT_EQ(port.Open('1'), kNoError);
  EXPECT_GE(port.PollFd(), 0);
  ASSERT_EQ(write(second.master, "ok", 2), 2);
  pollfd p{port.PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  EXPECT_EQ(port.Read(port.Available()), "ok");
  close(keyboard[0]);
  close(keyboard[1]);
}

TEST(SerialHangup, AFailedStatusQueryAloneStopsTheWatch) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  LinuxSerialPort port(FakeEnv({{"VTX_COM1", pty.slave}}));
  ASSERT_EQ(port.Open('1'), kNoError);
  pty.Hangup();
  EXPECT_EQ(port.Available(), 0);
  EXPECT_EQ(port.PollFd(), -1);
}

// Each name of the controlling terminal, tried in a child that has the test's
// pty as its controlling terminal.
struct OwnTerminalName {
  const char* Label;
  std::function<std::string(const std::string& slave, const std::string& link)> Path;
};

TEST(OwnTerminal, IsRefusedAsAPortUnderEveryNameAndLeftAsItWas) {
  test::TempDirectory dir{test::TempDirectory::Enter::No};
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  const std::string link = dir.PathOf("my-tty");
  ASSERT_EQ(symlink(pty.slave.c_str(), link.c_str()), 0);
  const OwnTerminalName names[] = {
      {"/dev/tty", [](const std::string&, const std::string&) { return std::string("/dev/tty"); }},
      {"the device itself", [](const std::string& slave, const std::string&) { return slave; }},
      {"a symlink to it", [](const std::string&, const std::string& l) { return l; }},
  };
  for (const auto& name : names) {
    const std::string path = name.Path(pty.slave, link);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A new session whose controlling terminal is the pty, at 9600 baud.
      if (setsid() < 0) _exit(10);
      int tty = open(pty.slave.c_str(), O_RDWR | O_CLOEXEC);
      if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(11);
      termios tio{};
      tcgetattr(tty, &tio);
      cfsetispeed(&tio, B9600);
      cfsetospeed(&tio, B9600);
      tio.c_lflag |= ECHO;
      tcsetattr(tty, TCSANOW, &tio);
      LinuxSerialPort port(FakeEnv({{"VTX_COM1", path}}));
      const ErrorNumber opened = port.Open('1');
      tcgetattr(tty, &tio);
      if (opened != kDeviceUnavailable) _exit(1);
      if (cfgetospeed(&tio) != B9600 || !(tio.c_lflag & ECHO)) _exit(2);
      _exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 1000 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++tries) usleep(10000);
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ASSERT_EQ(ended, child) << name.Label << ": the child did not end within 10 s";
    ASSERT_TRUE(WIFEXITED(status)) << name.Label;
    EXPECT_EQ(WEXITSTATUS(status), 0) << name.Label << " (" << path
                                      << "): 1 = opened as a port, 2 = its settings changed, 10+ = set-up";
  }
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

// What the port says of a device it could not open: the cause as the system
// gave it, with what the user needs to act on it.
TEST_F(PtyPort, AFailedOpenTellsItsCause) {
  LinuxSerialPort missing(FakeEnv({{"VTX_COM1", "/nonexistent/vtx-com1"}}));
  ASSERT_NE(missing.Open('1'), kNoError);
  EXPECT_EQ(missing.LastOpenFailure().Kind, SerialOpenFailure::Cause::NoSuchDevice);
  EXPECT_EQ(missing.LastOpenFailure().Device, "/nonexistent/vtx-com1");

  LinuxSerialPort port(Env());
  ASSERT_EQ(port.Open('1'), kNoError);
  EXPECT_EQ(port.LastOpenFailure().Kind, SerialOpenFailure::Cause::None);
}

// Starts `sleep 30`, which inherits whatever descriptors are open without
// close-on-exec, and returns once it runs sleep (before that it is a copy
// of this program, under this program's name); -1 if it did not start
// within a few seconds.
pid_t StartSleep() {
  int started[2];
  if (pipe2(started, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(started[1]);
  // The write end closes at the exec: the read end sees its end then.
  pollfd p{started[0], POLLIN, 0};
  char c;
  const bool execed = pid > 0 && poll(&p, 1, 10000) == 1 && read(started[0], &c, 1) == 0;
  close(started[0]);
  if (pid > 0 && !execed) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

void EndChild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(PtyPort, ABusyDeviceNamesTheProgramThatHoldsIt) {
  // Another program takes the device and its lock, as a terminal program on
  // the port would.
  int held = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const pid_t holder = StartSleep();
  close(held);  // the lock stays with the holder's copy
  ASSERT_GT(holder, 0) << "sleep did not start within a few seconds";
  LinuxSerialPort port(Env());
  EXPECT_NE(port.Open('1'), kNoError);
  const SerialOpenFailure failure = port.LastOpenFailure();
  EXPECT_EQ(failure.Kind, SerialOpenFailure::Cause::Busy);
  EXPECT_EQ(failure.Holder, "sleep (pid " + std::to_string(holder) + ")");
  EndChild(holder);
}

// A process in a container or chroot of its own holds the pts of the same
// number in its own devpts instance: another device, which is not the
// holder named.
// The program's own terminal is a pts of the host's; a pts of the same
// number in a devpts instance of its own (a chroot's, where the simulator
// made its port) is another device, not the terminal VTX runs in.
TEST_F(PtyPort, APtyOfTheSameNumberInAnotherDevptsIsNotTheOwnTerminal) {
  const int index = std::stoi(slavePath_.substr(slavePath_.rfind('/') + 1));
  test::TempDirectory dir;
  const std::string pts = dir.PathOf("pts");
  ASSERT_EQ(mkdir(pts.c_str(), 0755), 0);
  const std::string ptmx = pts + "/ptmx", same = pts + "/" + std::to_string(index);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 0: told apart; 1: taken for the own terminal; 2: the own terminal not
    // seen at all; 77: no devpts instance of its own can be made here.
    const int own = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    if (own < 0 || dup2(own, STDIN_FILENO) < 0) _exit(2);
    if (!IsOwnTerminal(own)) _exit(2);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("devpts", pts.c_str(), "devpts", 0, "newinstance,ptmxmode=0666") != 0)
      _exit(77);
    for (int n = -1; n < index;) {
      const int m = open(ptmx.c_str(), O_RDWR | O_NOCTTY);
      if (m < 0 || ioctl(m, TIOCGPTN, &n) != 0) _exit(77);
      if (n != index) continue;
      int unlock = 0;
      const int other = ioctl(m, TIOCSPTLCK, &unlock) == 0 ? open(same.c_str(), O_RDWR | O_NOCTTY) : -1;
      if (other < 0) _exit(77);
      _exit(IsOwnTerminal(other) ? 1 : 0);
    }
    _exit(77);
  }
  int status = 0;
  for (int waited = 0; waited < 10000 && waitpid(child, &status, WNOHANG) == 0; ++waited) usleep(1000);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child did not end within 10 s";
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no devpts instance of its own can be made here";
  EXPECT_NE(WEXITSTATUS(status), 2) << "the own terminal was not seen";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other instance's pts was taken for the own terminal";
}

TEST_F(PtyPort, APtyOfTheSameNumberInAnotherDevptsIsNotTheHolder) {
  const int index = std::stoi(slavePath_.substr(slavePath_.rfind('/') + 1));
  test::TempDirectory dir;
  const std::string pts = dir.PathOf("pts");
  ASSERT_EQ(mkdir(pts.c_str(), 0755), 0);
  char ptmx[512], same[512];
  std::snprintf(ptmx, sizeof ptmx, "%s/ptmx", pts.c_str());
  std::snprintf(same, sizeof same, "%s/%d", pts.c_str(), index);
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  // Started first, so that a search in the order of process ids meets it
  // before the real holder.
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    char answer = 'n';
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("devpts", pts.c_str(), "devpts", 0, "newinstance,ptmxmode=0666") == 0) {
      for (int n = -1; n < index;) {
        const int m = open(ptmx, O_RDWR | O_NOCTTY);
        if (m < 0 || ioctl(m, TIOCGPTN, &n) != 0) break;
        if (n == index) {
          int unlock = 0;
          if (ioctl(m, TIOCSPTLCK, &unlock) == 0 && open(same, O_RDWR | O_NOCTTY) >= 0) answer = 'y';
        }
      }
    }
    if (write(ready[1], &answer, 1) != 1 || answer != 'y') _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  pollfd p{ready[0], POLLIN, 0};
  char answer = 0;
  const bool told = poll(&p, 1, 10000) == 1 && read(ready[0], &answer, 1) == 1;
  close(ready[0]);
  if (!told || answer != 'y') {
    EndChild(other);
    ASSERT_TRUE(told) << "the other devpts was not ready within 10 s";
    GTEST_SKIP() << "no devpts instance of its own can be made here";
  }

  int held = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const pid_t holder = StartSleep();
  close(held);
  LinuxSerialPort port(Env());
  EXPECT_NE(port.Open('1'), kNoError);
  EXPECT_EQ(port.LastOpenFailure().Holder, "sleep (pid " + std::to_string(holder) + ")");
  EndChild(holder);
  EndChild(other);
}

// A missing node, a device without its driver, and a node left behind when
// the adapter was pulled (ENXIO) are each a device that is not there.
TEST(SerialOpenFailure, EveryWayOfADeviceNotBeingThereIsNoSuchDevice) {
  const struct {
    const char* Name;
    int Err;
  } cases[] = {{"ENOENT", ENOENT}, {"ENODEV", ENODEV}, {"ENXIO", ENXIO}};
  for (const auto& c : cases) {
    const SerialOpenFailure failure = DescribeSerialOpenFailure("/dev/ttyUSB0", c.Err);
    EXPECT_EQ(failure.Kind, SerialOpenFailure::Cause::NoSuchDevice) << c.Name;
    EXPECT_EQ(SerialOpenFailureText(failure), "/dev/ttyUSB0: no such device (see ls /dev/serial/by-id)") << c.Name;
  }
}

// The node of a USB adapter that was pulled while the node stayed: a
// character device whose driver is gone, which the system refuses with
// ENXIO.
TEST(SerialOpenFailure, ANodeLeftBehindByAPulledAdapterIsNoSuchDevice) {
  test::TempDirectory dir;
  const std::string node = dir.PathOf("ttyUSB9");
  // A major number of the range kept for local use, which no driver takes.
  if (mknod(node.c_str(), S_IFCHR | 0600, makedev(243, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  const int probe = open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  const int probeErr = errno;
  if (probe >= 0) close(probe);
  if (probe >= 0 || probeErr != ENXIO) GTEST_SKIP() << "the node does not give ENXIO here: " << std::strerror(probeErr);
  LinuxSerialPort port(FakeEnv({{"VTX_COM1", node}}));
  EXPECT_EQ(port.Open('1'), ErrorNumber(68));
  const std::string text = SerialOpenFailureText(port.LastOpenFailure());
  const std::string cause = "no such device (see ls /dev/serial/by-id)";
  ASSERT_GE(text.size(), cause.size());
  EXPECT_EQ(text.substr(text.size() - cause.size()), cause) << text;
}

TEST(SerialOpenFailure, PermissionDeniedNamesTheDevicesGroup) {
  test::TempDirectory dir;
  const std::string device = dir.PathOf("port");
  int fd = open(device.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  struct stat st {};
  ASSERT_EQ(stat(device.c_str(), &st), 0);
  const SerialOpenFailure failure = DescribeSerialOpenFailure(device, EACCES);
  EXPECT_EQ(failure.Kind, SerialOpenFailure::Cause::PermissionDenied);
  ASSERT_NE(getgrgid(st.st_gid), nullptr);
  EXPECT_EQ(failure.Group, getgrgid(st.st_gid)->gr_name);
  EXPECT_TRUE(failure.InGroup) << "the file is made with one of our own groups";
}

}  // namespace
}  // namespace vtx
