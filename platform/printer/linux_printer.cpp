#include "platform/printer/linux_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/error_numbers.h"
#include "platform/process/session_command.h"

extern char** environ;

namespace vtx {

namespace {

constexpr unsigned kUsbPrinterMajor = 180;  // the usblp driver

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

int OpenDevice(const std::string& path) { return open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }

int OpenFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
}

// A write to a pipe whose reader has gone (a print command that has ended,
// a named pipe whose reader closed it) gives EPIPE, not the signal that
// would end the program, whatever the program does with that signal.
ssize_t WriteWithoutSigpipe(int fd, const void* data, std::size_t size) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  sigset_t pendingBefore;
  sigpending(&pendingBefore);
  ssize_t n = write(fd, data, size);
  int err = errno;
  if (n < 0 && err == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
    timespec zero{};
    sigtimedwait(&pipeSet, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return n;
}

// Runs the command as the user wrote it, with the read end of a pipe as
// its input and its output and errors put away (the screen is ours). It
// runs in a session of its own, without a controlling terminal: it can
// neither write over the screen through /dev/tty nor be stopped reading a
// password there (that fails at once, and so does the printout). As the
// leader of its own process group, a hung one can be stopped whole.
pid_t SpawnCommand(const std::string& command, int input) {
  int error = 0;
  return SpawnSessionCommand(command, input, environ, error);
}

}  // namespace

PrinterTarget PrinterTargetFrom(const char* setting, const std::function<bool(const std::string&)>& exists,
                                const std::function<bool(const std::string&)>& isCharDevice) {
  using Kind = PrinterTarget::Kind;
  if (setting && *setting) {
    std::string s = setting;
    if (s[0] == '|') {
      std::string command = s.substr(1);
      if (command.find_first_not_of(" \t") == std::string::npos) return {};
      return {Kind::Command, command};
    }
    return {isCharDevice(s) ? Kind::Device : Kind::File, s};
  }
  for (const char* device : {"/dev/lp0", "/dev/usb/lp0"})
    if (exists(device)) return {Kind::Device, device};
  return {};
}

PrinterTarget PrinterTargetFromEnvironment() { return PrinterTargetNamed(std::getenv("VTX_PRINTER")); }

PrinterTarget PrinterTargetNamed(const char* setting) {
  auto exists = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
  };
  auto isCharDevice = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  };
  return PrinterTargetFrom(setting, exists, isCharDevice);
}

std::uint8_t PrinterStatusFromLp(int reg, bool usb) {
  std::uint8_t s = 0;
  if (usb || (reg & LP_PBUSY)) s |= PrinterPort::kNotBusy;
  if (reg & LP_POUTPA) s |= PrinterPort::kOutOfPaper;
  if (reg & LP_PSELECD) s |= PrinterPort::kSelected;
  if (!(reg & LP_PERRORP)) s |= PrinterPort::kIoError;
  return s;
}

bool LpControl::GetStatus(int fd, int& reg) { return ioctl(fd, LPGETSTATUS, &reg) == 0; }

void LpControl::Reset(int fd) { ioctl(fd, LPRESET); }

bool LpControl::IsUsb(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == kUsbPrinterMajor;
}

LinuxPrinterPort::LinuxPrinterPort(PrinterTarget target, LpControl* control, std::function<double()> now)
    : target_(std::move(target)),
      control_(control ? *control : ownControl_),
      now_(now ? std::move(now) : std::function<double()>(MonotonicSeconds)) {}

LinuxPrinterPort::~LinuxPrinterPort() { Abandon(); }

std::uint8_t LinuxPrinterPort::DeviceStatus(int fd) {
  int reg = 0;
  if (!control_.GetStatus(fd, reg)) return kNotBusy | kSelected;  // a device without status
  return PrinterStatusFromLp(reg, control_.IsUsb(fd));
}

std::uint8_t LinuxPrinterPort::Status() {
  using Kind = PrinterTarget::Kind;
  switch (target_.Type) {
    case Kind::None: return 0;
    case Kind::Command: return kNotBusy | kSelected;
    case Kind::File:
      // The descriptor the test opens is the printout's: a named pipe's
      // reader would take a close here for the end of its input and be
      // gone before the printout (`head -c 200 < FIFO`, `cat FIFO | lp`).
      if (fd_ < 0) fd_ = OpenFileCall();
      return fd_ >= 0 ? kNotBusy | kSelected : 0;
    case Kind::Device: break;
  }
  if (fd_ >= 0) return DeviceStatus(fd_);
  int fd = OpenDevice(target_.Path);
  if (fd < 0) return 0;
  std::uint8_t s = DeviceStatus(fd);
  close(fd);
  return s;
}

void LinuxPrinterPort::Initialise() {
  held_.clear();
  if (target_.Type != PrinterTarget::Kind::Device) return;
  if (fd_ >= 0) {
    control_.Reset(fd_);
    return;
  }
  int fd = OpenDevice(target_.Path);
  if (fd < 0) return;
  control_.Reset(fd);
  close(fd);
}

int LinuxPrinterPort::OpenFileCall() {
  if (int err = BeforeFileCall(FileCall::Create)) return errno = err, -1;
  return OpenFile(target_.Path);
}

long LinuxPrinterPort::FileWriteCall() {
  if (int err = BeforeFileCall(FileCall::Write)) return errno = err, -1;
  return WriteWithoutSigpipe(fd_, held_.data(), FileWriteAllowance(held_.size()));
}

int LinuxPrinterPort::FileCloseCall(int fd) {
  // The descriptor is given back even when the close reports a failure.
  int err = BeforeFileCall(FileCall::Close);
  int rc = close(fd);
  if (err) return errno = err, -1;
  return rc;
}

bool LinuxPrinterPort::OpenJob() {
  using Kind = PrinterTarget::Kind;
  if (fd_ >= 0) return true;
  switch (target_.Type) {
    case Kind::None: stall_ = Stall::Condition; return false;
    case Kind::Device:
      fd_ = OpenDevice(target_.Path);
      // Missing, or taken by another program: it may come back.
      if (fd_ < 0) stall_ = Stall::Condition;
      return fd_ >= 0;
    case Kind::File:
      fd_ = OpenFileCall();
      if (fd_ < 0) failed_ = ErrorNumberFromErrno(errno);
      return fd_ >= 0;
    case Kind::Command: break;
  }
  if (inputClosed_ || pid_ > 0) return false;  // one run of the command a printout
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    failed_ = ErrorNumberFromErrno(errno, ErrnoSource::Device);
    return false;
  }
  pid_ = SpawnCommand(target_.Path, ends[0]);
  close(ends[0]);
  if (pid_ < 0) {
    close(ends[1]);
    failed_ = kDeviceUnavailable;
    return false;
  }
  fd_ = ends[1];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

LinuxPrinterPort::Stall LinuxPrinterPort::WriteHeld() {
  const bool command = target_.Type == PrinterTarget::Kind::Command;
  ssize_t n = target_.Type == PrinterTarget::Kind::File ? FileWriteCall()
                                                        : WriteWithoutSigpipe(fd_, held_.data(), held_.size());
  if (n > 0) {
    held_.erase(0, static_cast<std::size_t>(n));
    stallSince_ = -1;
    return Stall::None;
  }
  int err = n < 0 ? errno : EAGAIN;
  if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR) return Stall::Busy;
  if (target_.Type != PrinterTarget::Kind::Device) {
    // A file that cannot be written or a command that has gone: the rest
    // of the printout has nowhere to go, and its end says so.
    failed_ = command ? kDeviceIoError : ErrorNumberFromErrno(err);
    held_.clear();
    return Stall::None;
  }
  if (err == ENOSPC) return Stall::OutOfPaper;
  if (err == ENODEV || err == ENXIO || err == EBADF) {
    // Unplugged: opened afresh at the next attempt.
    close(fd_);
    fd_ = -1;
  }
  return Stall::Condition;
}

void LinuxPrinterPort::Drain() {
  if (held_.empty() || failed_) return;
  if (!OpenJob()) return;
  while (!held_.empty() && !failed_) {
    Stall s = WriteHeld();
    if (s != Stall::None) {
      stall_ = s;
      return;
    }
  }
  stall_ = Stall::None;
}

PrinterReply LinuxPrinterPort::Taken() const {
  return {true, static_cast<std::uint8_t>(kNotBusy | kSelected), kNoError};
}

PrinterReply LinuxPrinterPort::Refused() {
  const double t = now_();
  if (stallSince_ < 0) stallSince_ = t;
  std::uint8_t s = kSelected;
  if (target_.Type == PrinterTarget::Kind::Device && fd_ >= 0) s = DeviceStatus(fd_);
  s &= static_cast<std::uint8_t>(~kNotBusy);
  if (stall_ == Stall::OutOfPaper) s |= kOutOfPaper;
  // The driver's word on a printer off line or out of paper counts at once;
  // a printer merely busy gets the time-out period.
  if (stall_ == Stall::Condition || stall_ == Stall::OutOfPaper || t - stallSince_ >= kTimeoutSeconds) {
    s |= kTimedOut;
    stallSince_ = t;
  }
  return {false, s, kNoError};
}

PrinterReply LinuxPrinterPort::SendByte(std::uint8_t byte) {
  if (held_.size() >= kHoldBytes) Drain();
  if (failed_) return Taken();
  if (held_.size() >= kHoldBytes) return Refused();
  held_.push_back(static_cast<char>(byte));
  if (held_.size() >= kHoldBytes) Drain();
  return Taken();
}

PrinterReply LinuxPrinterPort::Finish() {
  Drain();
  if (!failed_ && !held_.empty()) return Refused();
  if (target_.Type == PrinterTarget::Kind::Command && pid_ > 0) {
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
    inputClosed_ = true;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) {
      stall_ = Stall::Busy;
      return Refused();
    }
    pid_ = -1;
    if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed_ = kDeviceIoError;
  }
  if (fd_ >= 0 && target_.Type == PrinterTarget::Kind::File) {
    if (FileCloseCall(fd_) != 0 && !failed_) failed_ = ErrorNumberFromErrno(errno);
  } else if (fd_ >= 0) {
    close(fd_);
  }
  fd_ = -1;
  PrinterReply done{true, static_cast<std::uint8_t>(kNotBusy | kSelected), failed_};
  CloseJob();
  return done;
}

void LinuxPrinterPort::StopCommand() {
  if (pid_ <= 0) return;
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void LinuxPrinterPort::CloseJob() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  StopCommand();
  held_.clear();
  failed_ = kNoError;
  inputClosed_ = false;
  stall_ = Stall::None;
  stallSince_ = -1;
}

void LinuxPrinterPort::Abandon() {
  held_.clear();
  if (target_.Type == PrinterTarget::Kind::Device && fd_ >= 0) control_.Reset(fd_);
  CloseJob();
}

}  // namespace vtx
