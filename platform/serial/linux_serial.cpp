#include "platform/serial/linux_serial.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <linux/magic.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/error_numbers.h"

namespace vtx {

namespace {

long MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

// Raw 8N2 at 1200 baud, receiver on, modem lines ignored, no flow control,
// reads that never block.
int ConfigureSerialLine(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return errno;
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
  tio.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, B1200) != 0 || cfsetospeed(&tio, B1200) != 0) return errno;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return errno;
  return 0;
}

namespace {

// A pseudo-terminal's numbers name it only within its devpts instance: a
// container or a chroot with one of its own has a pts of the same numbers
// that is another device. Any other device is the same whatever node it
// was opened through.
bool SameDevice(const struct stat& wanted, bool perInstance, const struct stat& other) {
  return S_ISCHR(other.st_mode) && other.st_rdev == wanted.st_rdev && (!perInstance || other.st_dev == wanted.st_dev);
}

}  // namespace

bool IsOwnTerminal(int fd) {
  struct stat port {};
  if (fstat(fd, &port) != 0 || !S_ISCHR(port.st_mode) || !isatty(fd)) return false;
  // The session a terminal controls is asked of the terminal itself, so
  // /dev/tty and every other name of the device give the same answer.
  pid_t controlled = tcgetsid(fd);
  if (controlled >= 0 && controlled == getsid(0)) return true;
  struct statfs fs {};
  const bool perInstance = ::fstatfs(fd, &fs) == 0 && fs.f_type == DEVPTS_SUPER_MAGIC;
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat s {};
    if (isatty(own) && fstat(own, &s) == 0 && SameDevice(port, perInstance, s)) return true;
  }
  return false;
}

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string SerialDevicePath(char portDigit, const EnvLookup& env) {
  if (portDigit != '1' && portDigit != '2') return {};
  std::string name = std::string("VTX_COM") + portDigit;
  if (env) {
    if (auto value = env(name); value && !value->empty()) return *value;
  }
  return portDigit == '1' ? "/dev/ttyS0" : "/dev/ttyS1";
}

namespace {

// The first line of a process's comm file: its program name.
std::string ProcessName(const std::string& commPath) {
  const int fd = open(commPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[64];
  const ssize_t got = read(fd, text, sizeof text);
  close(fd);
  if (got <= 0) return {};
  std::string name(text, static_cast<std::size_t>(got));
  return name.substr(0, name.find('\n'));
}

}  // namespace

std::string DeviceHolder(const std::string& device) {
  struct stat wanted {};
  if (::stat(device.c_str(), &wanted) != 0) return {};
  struct statfs fs {};
  const bool perInstance = ::statfs(device.c_str(), &fs) == 0 && fs.f_type == DEVPTS_SUPER_MAGIC;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return {};
  std::string holder;
  const pid_t self = getpid();
  while (holder.empty()) {
    const dirent* entry = readdir(proc);
    if (entry == nullptr) break;
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 0 || pid == self) continue;
    const std::string fdDir = std::string("/proc/") + entry->d_name + "/fd";
    DIR* fds = opendir(fdDir.c_str());
    if (fds == nullptr) continue;  // another user's process
    while (const dirent* fdEntry = readdir(fds)) {
      struct stat open {};
      if (fdEntry->d_name[0] == '.' || ::stat((fdDir + "/" + fdEntry->d_name).c_str(), &open) != 0) continue;
      if (SameDevice(wanted, perInstance, open)) {
        const std::string name = ProcessName(std::string("/proc/") + entry->d_name + "/comm");
        holder = (name.empty() ? std::string("a program") : name) + " (pid " + entry->d_name + ")";
        break;
      }
    }
    closedir(fds);
  }
  closedir(proc);
  return holder;
}

SerialOpenFailure DescribeSerialOpenFailure(const std::string& device, int err) {
  SerialOpenFailure failure;
  failure.Device = device;
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO: failure.Kind = SerialOpenFailure::Cause::NoSuchDevice; break;
    case EACCES:
    case EPERM: {
      failure.Kind = SerialOpenFailure::Cause::PermissionDenied;
      struct stat st {};
      if (::stat(device.c_str(), &st) == 0) {
        if (const group* g = getgrgid(st.st_gid); g != nullptr) failure.Group = g->gr_name;
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
        const int count = getgroups(static_cast<int>(groups.size()), groups.data());
        failure.InGroup = getegid() == st.st_gid || (count > 0 && std::find(groups.begin(), groups.begin() + count,
                                                                            st.st_gid) != groups.begin() + count);
      }
      break;
    }
    case EBUSY:
    case EWOULDBLOCK:
      failure.Kind = SerialOpenFailure::Cause::Busy;
      failure.Holder = DeviceHolder(device);
      break;
    case ENOTTY:
      failure.Kind = SerialOpenFailure::Cause::Other;
      failure.SystemReason = "not a serial device";
      break;
    default:
      failure.Kind = SerialOpenFailure::Cause::Other;
      failure.SystemReason = std::strerror(err);
      break;
  }
  return failure;
}

ErrorNumber LinuxSerialPort::Refused(const std::string& device, int err) {
  lastFailure_ = DescribeSerialOpenFailure(device, err);
  return ErrorNumberFromErrno(err, ErrnoSource::Device);
}

ErrorNumber LinuxSerialPort::Open(char portDigit) {
  Close();
  lastFailure_ = {};
  std::string path = SerialDevicePath(portDigit, env_);
  if (path.empty()) return kDeviceUnavailable;

  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Refused(path, errno);
  // The program's own terminal answers nothing an instrument would; its
  // settings are left untouched and it is refused like a silent port.
  if (IsOwnTerminal(fd)) {
    ::close(fd);
    lastFailure_ = {SerialOpenFailure::Cause::Other, path, "", false, "", "the terminal VTX itself runs in"};
    return kDeviceUnavailable;
  }

  // The lock comes first: a failed attempt must not touch the exclusive flag
  // of the program that holds the port.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    return Refused(path, err);
  }
  if (int err = ConfigureSerialLine(fd); err != 0) {
    ::close(fd);
    return Refused(path, err);
  }
  // Not every device knows TIOCEXCL; the lock above still keeps us alone.
  exclusive_ = ioctl(fd, TIOCEXCL) == 0;
  // What arrived before the port was opened is lost, as on the PC's port.
  tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  failed_ = false;
  return kNoError;
}

void LinuxSerialPort::Close() {
  if (fd_ < 0) return;
  // The exclusive flag outlives our descriptor while anyone else holds the
  // device (a simulator keeps its pty open), so it is cleared explicitly.
  if (exclusive_) ioctl(fd_, TIOCNXCL);
  flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
  exclusive_ = false;
  failed_ = false;
}

ErrorNumber LinuxSerialPort::Write(const std::string& bytes) {
  if (fd_ < 0) return kBadFileNumber;
  const long deadline = MonotonicMs() + writeTimeoutMs_;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      failed_ = true;
      return ErrorNumberFromErrno(errno, ErrnoSource::Device);
    }
    // The output queue is full: wait for room, but never past the deadline.
    long left = deadline - MonotonicMs();
    if (left <= 0) return kDeviceTimeout;
    pollfd p{fd_, POLLOUT, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno != EINTR) return ErrorNumberFromErrno(errno, ErrnoSource::Device);
    if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) return kDeviceIoError;
  }
  return kNoError;
}

int LinuxSerialPort::Available() {
  if (fd_ < 0) return 0;
  int waiting = 0;
  if (ioctl(fd_, FIONREAD, &waiting) != 0) {
    // A hung-up device answers EIO from now on.
    failed_ = true;
    return 0;
  }
  return waiting;
}

std::string LinuxSerialPort::Read(int count) {
  std::string out;
  if (fd_ < 0 || count <= 0) return out;
  out.resize(static_cast<std::size_t>(count));
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::read(fd_, out.data() + got, out.size() - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) failed_ = true;
    break;  // nothing more waiting (EAGAIN), end of stream, or an error
  }
  out.resize(got);
  return out;
}

}  // namespace vtx
