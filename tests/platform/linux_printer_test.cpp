// The Linux printer port on real files, pipes and print commands: what a
// VTX_PRINTER setting names, the lp status bits through a double of the
// ioctls, bytes appended to a file, a named pipe whose reader goes away, one
// run of a command for a whole printout away from the terminal, a command
// that fails, and a printer that stops taking bytes or takes them slowly.
#include "platform/printer/linux_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/lp.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/inherited_descriptor.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using namespace test;
using Kind = PrinterTarget::Kind;

struct TargetCase {
  const char* Name;
  const char* Setting;
  std::set<std::string> Existing;  // paths that exist
  std::set<std::string> Devices;   // of them, character devices
  Kind Type;
  std::string Path;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.Name; }

class PrinterTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(PrinterTargetTest, NamesTheDeviceFileOrCommand) {
  const TargetCase& c = GetParam();
  PrinterTarget t = PrinterTargetFrom(
      c.Setting, [&](const std::string& p) { return c.Existing.count(p) > 0; },
      [&](const std::string& p) { return c.Devices.count(p) > 0; });
  EXPECT_EQ(t.Type, c.Type);
  EXPECT_EQ(t.Path, c.Path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterTargetTest,
    ::testing::Values(
        TargetCase{"Command", "|lp -o raw", {}, {}, Kind::Command, "lp -o raw"},
        TargetCase{"EmptyCommand", "| ", {}, {}, Kind::None, ""},
        TargetCase{"Device", "/dev/usb/lp1", {"/dev/usb/lp1"}, {"/dev/usb/lp1"}, Kind::Device, "/dev/usb/lp1"},
        TargetCase{"NewFile", "out.prn", {}, {}, Kind::File, "out.prn"},
        TargetCase{"DefaultLp0", nullptr, {"/dev/lp0", "/dev/usb/lp0"}, {}, Kind::Device, "/dev/lp0"},
        TargetCase{"DefaultUsbLp0", "", {"/dev/usb/lp0"}, {}, Kind::Device, "/dev/usb/lp0"},
        TargetCase{"NoPrinter", nullptr, {}, {}, Kind::None, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

struct LpCase {
  const char* Name;
  int Reg;
  bool Usb;
  std::uint8_t Status;
};

void PrintTo(const LpCase& c, std::ostream* os) { *os << c.Name; }

class LpStatusTest : public ::testing::TestWithParam<LpCase> {};

TEST_P(LpStatusTest, MapsTheRegisterOntoTheStatusByte) {
  EXPECT_EQ(PrinterStatusFromLp(GetParam().Reg, GetParam().Usb), GetParam().Status);
}

constexpr std::uint8_t kReady = PrinterPort::kNotBusy | PrinterPort::kSelected;

INSTANTIATE_TEST_SUITE_P(Cases, LpStatusTest,
                         ::testing::Values(LpCase{"Ready", LP_PBUSY | LP_PSELECD | LP_PERRORP, false, kReady},
                                           LpCase{"Busy", LP_PSELECD | LP_PERRORP, false, PrinterPort::kSelected},
                                           LpCase{"OffLine", LP_PBUSY | LP_PERRORP, false, PrinterPort::kNotBusy},
                                           LpCase{"OutOfPaperWithError", LP_PBUSY | LP_PSELECD | LP_POUTPA, false,
                                                  kReady | PrinterPort::kOutOfPaper | PrinterPort::kIoError},
                                           LpCase{"UsbReportsNoBusyBit", LP_PSELECD | LP_PERRORP, true, kReady},
                                           LpCase{"UsbOffLine", LP_PERRORP, true, PrinterPort::kNotBusy}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The lp ioctls of a device that is in fact a file or a FIFO of the test.
struct FakeLp : LpControl {
  bool GetStatus(int, int& reg) override {
    if (!HasStatus) return false;
    reg = Reg;
    return true;
  }
  void Reset(int) override { ++Resets; }
  bool IsUsb(int) override { return Usb; }
  bool HasStatus = true;
  int Reg = LP_PBUSY | LP_PSELECD | LP_PERRORP;
  bool Usb = false;
  int Resets = 0;
};

class LinuxPrinterTest : public ScenarioTest {
 protected:
  // Offers every byte until taken, then finishes; the port's clock stands
  // still, so no time-out comes between.
  static PrinterReply PrintAll(LinuxPrinterPort& port, const std::string& bytes) {
    for (char c : bytes) {
      for (int tries = 0; !port.SendByte(static_cast<std::uint8_t>(c)).Done; ++tries) {
        if (tries > 100000) return {};
        usleep(100);
      }
    }
    for (int tries = 0; tries < 100000; ++tries) {
      PrinterReply r = port.Finish();
      if (r.Done) return r;
      usleep(100);
    }
    return {};
  }
  static std::string Pattern(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 31 % 256));
    return s;
  }
  double now_ = 1000;
  std::function<double()> clock_ = [this] { return now_; };
};

TEST_F(LinuxPrinterTest, AFileIsReadyAndGetsTheBytesAppended) {
  WriteText("out.prn", "before|");
  LinuxPrinterPort port({Kind::File, "out.prn"}, nullptr, clock_);
  EXPECT_EQ(port.Status() & kReady, kReady);
  const std::string bytes = Pattern(10000) + "\f";
  PrinterReply r = PrintAll(port, bytes);
  EXPECT_TRUE(r.Done);
  EXPECT_EQ(r.Error, kNoError);
  EXPECT_EQ(ReadText("out.prn"), "before|" + bytes);
}

TEST_F(LinuxPrinterTest, AFileThatCannotBeOpenedIsNotReady) {
  LinuxPrinterPort port({Kind::File, "no/such/dir/out.prn"}, nullptr, clock_);
  EXPECT_EQ(port.Status() & kReady, 0);
}

TEST_F(LinuxPrinterTest, InitialiseDropsWhatIsHeld) {
  LinuxPrinterPort port({Kind::File, "out.prn"}, nullptr, clock_);
  for (char c : std::string("dropped")) port.SendByte(static_cast<std::uint8_t>(c));
  port.Initialise();
  PrinterReply r = PrintAll(port, "\f");
  EXPECT_TRUE(r.Done);
  EXPECT_EQ(ReadText("out.prn"), "\f");
}

TEST_F(LinuxPrinterTest, ACommandGetsTheWholePrintoutInOneRun) {
  LinuxPrinterPort port({Kind::Command, "cat > got.prn; echo run >> runs.txt"}, nullptr, clock_);
  EXPECT_EQ(port.Status() & kReady, kReady);
  const std::string bytes = Pattern(200000);  // several times what a pipe holds
  PrinterReply r = PrintAll(port, bytes);
  EXPECT_TRUE(r.Done);
  EXPECT_EQ(r.Error, kNoError);
  EXPECT_EQ(ReadText("got.prn"), bytes);
  EXPECT_EQ(ReadText("runs.txt"), "run\n");
}

// A command has no terminal to write over or to ask a password on: it runs
// in a session of its own (its session is its own process id, and it has
// no controlling terminal), its output and errors thrown away.
TEST_F(LinuxPrinterTest, ACommandRunsInASessionOfItsOwnWithItsOutputThrownAway) {
  LinuxPrinterPort port({Kind::Command,
                         "cut -d' ' -f1,6,7 /proc/$$/stat > session.txt;"
                         " where=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo $where >> session.txt;"
                         " cat > /dev/null"},
                        nullptr, clock_);
  PrinterReply r = PrintAll(port, "hello\r\n\f");
  EXPECT_EQ(r.Error, kNoError);
  std::istringstream got(ReadText("session.txt"));
  long pid = 0, session = 0, terminal = -1;
  std::string out, err;
  got >> pid >> session >> terminal >> out >> err;
  EXPECT_GT(pid, 0);
  EXPECT_EQ(session, pid) << "the command shares the session of " << getsid(0);
  EXPECT_EQ(terminal, 0) << "the command has a controlling terminal";
  EXPECT_EQ(out, "/dev/null");
  EXPECT_EQ(err, "/dev/null");
}

// Started from `vtx 5>x`: the command has the printout on its input, its
// output and errors, and none of the program's other descriptors.
TEST_F(LinuxPrinterTest, ACommandSeesNoneOfTheProgramsOtherDescriptors) {
  InheritedDescriptor inherited;
  ASSERT_GE(inherited.Fd(), 5);
  LinuxPrinterPort port({Kind::Command, std::string(kListDescriptorsCommand) + "; cat > /dev/null"}, nullptr, clock_);
  PrinterReply r = PrintAll(port, "hello\r\n\f");
  EXPECT_TRUE(r.Done);
  EXPECT_EQ(r.Error, kNoError);
  EXPECT_EQ(ListedDescriptors(), (std::set<int>{0, 1, 2})) << ReadText("fds");
}

// Whatever the program does with the broken-pipe signal, the command starts
// with it at its default, as any program started from a shell does.
TEST_F(LinuxPrinterTest, ACommandGetsTheBrokenPipeSignalAtItsDefault) {
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  LinuxPrinterPort port({Kind::Command, "grep SigIgn /proc/$$/status > ignored.txt; cat > /dev/null"}, nullptr, clock_);
  PrinterReply r = PrintAll(port, "hello\r\n\f");
  sigaction(SIGPIPE, &before, nullptr);
  EXPECT_EQ(r.Error, kNoError);
  std::istringstream got(ReadText("ignored.txt"));
  std::string label, mask;
  got >> label >> mask;
  ASSERT_EQ(label, "SigIgn:");
  EXPECT_EQ(std::strtoull(mask.c_str(), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << "ignored: " << mask;
}

TEST_F(LinuxPrinterTest, TheSettingCatIntoAFileWorksAsUsersWriteIt) {
  LinuxPrinterPort port(PrinterTargetFrom("|cat > FILE", {}, {}), nullptr, clock_);
  PrinterReply r = PrintAll(port, "hello\r\n\f");
  EXPECT_EQ(r.Error, kNoError);
  EXPECT_EQ(ReadText("FILE"), "hello\r\n\f");
}

struct FailingCommandCase {
  const char* Name;
  const char* Command;
  std::size_t Bytes;
};

void PrintTo(const FailingCommandCase& c, std::ostream* os) { *os << c.Name; }

class LinuxPrinterCommandFails : public LinuxPrinterTest, public ::testing::WithParamInterface<FailingCommandCase> {};

// Reported at the end of the printout, never taken for printed; the
// program is not ended by the broken pipe.
TEST_P(LinuxPrinterCommandFails, TheFailureIsReported) {
  LinuxPrinterPort port({Kind::Command, GetParam().Command}, nullptr, clock_);
  PrinterReply r = PrintAll(port, Pattern(GetParam().Bytes));
  EXPECT_TRUE(r.Done);
  EXPECT_NE(r.Error, kNoError);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinuxPrinterCommandFails,
                         ::testing::Values(FailingCommandCase{"ExitStatus", "cat > /dev/null; exit 3", 100},
                                           FailingCommandCase{"NotFound", "no-such-print-command-here", 100},
                                           FailingCommandCase{"StopsReadingEarly", "head -c 10 > /dev/null", 300000}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct ReaderGoesCase {
  const char* Name;
  std::size_t Bytes;  // the printout
};

void PrintTo(const ReaderGoesCase& c, std::ostream* os) { *os << c.Name; }

class LinuxPrinterReaderGoes : public LinuxPrinterTest, public ::testing::WithParamInterface<ReaderGoesCase> {};

// VTX_PRINTER names a named pipe, and its reader takes a little and closes
// it: the printout goes on into nothing, is not taken for printed, and the
// program lives on (the broken pipe does not end it, whatever it does with
// that signal). Either while the pipe is full in the middle of the
// printout, or with the last bytes still held at its end.
TEST_P(LinuxPrinterReaderGoes, ThePrintoutDidNotGetThrough) {
  ASSERT_EQ(mkfifo("printer", 0600), 0);
  int reader = open("printer", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  LinuxPrinterPort port(PrinterTargetFrom(
                            "printer", [](const std::string&) { return true; },
                            [](const std::string&) { return false; }),
                        nullptr, clock_);
  EXPECT_EQ(port.Status() & kReady, kReady);
  const std::string bytes = Pattern(GetParam().Bytes);
  std::size_t offered = 0;
  while (offered < bytes.size() && port.SendByte(static_cast<std::uint8_t>(bytes[offered])).Done) ++offered;
  char taken[200];
  EXPECT_GT(read(reader, taken, sizeof taken), 0);  // the printout had begun
  close(reader);
  PrinterReply r = PrintAll(port, bytes.substr(offered));
  EXPECT_TRUE(r.Done);
  EXPECT_NE(r.Error, kNoError);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinuxPrinterReaderGoes,
                         ::testing::Values(ReaderGoesCase{"WhileThePipeIsFull", 300000},
                                           ReaderGoesCase{"BeforeTheLastBytes", LinuxPrinterPort::kHoldBytes + 100}),
                         [](const auto& info) { return std::string(info.param.Name); });

// VTX_PRINTER names a named pipe that a program reads to its end (`cat <
// FIFO | lp`, `head -c 200 < FIFO`): the readiness test must not end the
// reader's input (a read seeing no writer is its end of file, and the
// reader would be gone before the printout), and the printout comes to it
// whole as one stream.
TEST_F(LinuxPrinterTest, ANamedPipesReaderGetsThePrintoutAfterTheReadinessTest) {
  ASSERT_EQ(mkfifo("printer", 0600), 0);
  int reader = open("printer", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  LinuxPrinterPort port(PrinterTargetFrom(
                            "printer", [](const std::string&) { return true; },
                            [](const std::string&) { return false; }),
                        nullptr, clock_);
  ASSERT_EQ(port.Status() & kReady, kReady);
  char byte;
  errno = 0;
  EXPECT_EQ(read(reader, &byte, 1), -1) << "the reader saw the end of its input after the readiness test";
  EXPECT_EQ(errno, EAGAIN);

  const std::string bytes = Pattern(300);
  std::string got;
  for (char c : bytes) {
    for (int tries = 0; !port.SendByte(static_cast<std::uint8_t>(c)).Done && tries < 1000; ++tries) usleep(100);
  }
  PrinterReply r = port.Finish();
  EXPECT_TRUE(r.Done);
  EXPECT_EQ(r.Error, kNoError);
  char buffer[512];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  close(reader);
  EXPECT_EQ(got, bytes);
}

TEST_F(LinuxPrinterTest, NoPrinterIsNeverReady) {
  LinuxPrinterPort port({}, nullptr, clock_);
  EXPECT_EQ(port.Status() & kReady, 0);
}

TEST_F(LinuxPrinterTest, ADeviceReportsItsLpStatusAndIsResetByInitialise) {
  WriteText("lp0", "");
  FakeLp lp;
  LinuxPrinterPort port({Kind::Device, "lp0"}, &lp, clock_);
  EXPECT_EQ(port.Status(), kReady);
  lp.Reg = LP_PSELECD | LP_PERRORP;  // busy
  EXPECT_EQ(port.Status() & kReady, PrinterPort::kSelected);
  lp.Usb = true;  // no busy bit from a USB printer
  EXPECT_EQ(port.Status() & kReady, kReady);
  lp.HasStatus = false;  // a device that gives no status takes bytes
  EXPECT_EQ(port.Status() & kReady, kReady);
  port.Initialise();
  EXPECT_EQ(lp.Resets, 1);
}

TEST_F(LinuxPrinterTest, AMissingDeviceIsNotReady) {
  FakeLp lp;
  LinuxPrinterPort port({Kind::Device, "no-such-lp"}, &lp, clock_);
  EXPECT_EQ(port.Status() & kReady, 0);
}

// A "device" whose reader takes nothing: bytes are refused as busy, with
// the time-out bit only once the time-out period has passed without
// progress, and again a period later. Nothing blocks meanwhile.
TEST_F(LinuxPrinterTest, APrinterThatTakesNothingTimesOutAfterThePeriod) {
  ASSERT_EQ(mkfifo("lp0", 0600), 0);
  int reader = open("lp0", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FakeLp lp;
  lp.HasStatus = false;
  LinuxPrinterPort port({Kind::Device, "lp0"}, &lp, clock_);
  PrinterReply r;
  long taken = 0;
  while ((r = port.SendByte('x')).Done) ASSERT_LT(++taken, 10'000'000);
  EXPECT_GT(taken, 4096);  // the pipe and the holding are full
  EXPECT_EQ(r.Status & PrinterPort::kTimedOut, 0);
  EXPECT_EQ(r.Status & PrinterPort::kNotBusy, 0);
  now_ += LinuxPrinterPort::kTimeoutSeconds - 1;
  EXPECT_EQ(port.SendByte('x').Status & PrinterPort::kTimedOut, 0);
  now_ += 1;
  EXPECT_NE(port.SendByte('x').Status & PrinterPort::kTimedOut, 0);
  EXPECT_EQ(port.SendByte('x').Status & PrinterPort::kTimedOut, 0);  // the next period begins
  // Reading some frees the way: the byte is taken.
  char buf[65536];
  ASSERT_GT(read(reader, buf, sizeof buf), 0);
  EXPECT_TRUE(port.SendByte('x').Done);
  port.Abandon();
  EXPECT_EQ(lp.Resets, 1);
  close(reader);
}

// A slow printer: it takes some bytes each time a little short of the
// time-out period, then stalls again. Taking bytes starts the period anew,
// so it is never refused with the time-out bit; once it takes nothing for
// a whole period, it is.
TEST_F(LinuxPrinterTest, APrinterThatTakesBytesWithinEachPeriodNeverTimesOut) {
  ASSERT_EQ(mkfifo("lp0", 0600), 0);
  int reader = open("lp0", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FakeLp lp;
  lp.HasStatus = false;
  LinuxPrinterPort port({Kind::Device, "lp0"}, &lp, clock_);
  // Offers bytes until one is refused; the count taken before it.
  auto fill = [&port](PrinterReply& refused) {
    long taken = 0;
    while ((refused = port.SendByte('x')).Done && taken < 10'000'000) ++taken;
    return taken;
  };
  PrinterReply r;
  ASSERT_GT(fill(r), 4096);
  EXPECT_EQ(r.Status & PrinterPort::kTimedOut, 0);
  char buf[65536];
  for (int round = 1; round <= 3; ++round) {
    now_ += LinuxPrinterPort::kTimeoutSeconds - 1;
    EXPECT_EQ(port.SendByte('x').Status & PrinterPort::kTimedOut, 0) << "round " << round;
    ASSERT_GT(read(reader, buf, sizeof buf), 0);  // the printer takes some
    EXPECT_GT(fill(r), 0) << "round " << round;
    EXPECT_EQ(r.Status & PrinterPort::kTimedOut, 0) << "round " << round;
  }
  now_ += LinuxPrinterPort::kTimeoutSeconds;
  EXPECT_NE(port.SendByte('x').Status & PrinterPort::kTimedOut, 0);
  port.Abandon();
  close(reader);
}

}  // namespace
}  // namespace vtx
