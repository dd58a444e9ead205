#include "util/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = 0;
  // Some file systems cannot sync a directory at all (EINVAL); the rename
  // has then been made as durable as that file system allows.
  if (::fsync(fd) != 0 && errno != EINVAL) rc = errno;
  ::close(fd);
  return rc;
}

}  // namespace

int ReplaceFile(const std::string& name, const std::string& bytes, ReplaceStep* failedStep) {
  if (failedStep) *failedStep = ReplaceStep::Create;
  if (name.empty()) return ENOENT;
  std::size_t slash = name.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return EISDIR;
  std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);

  // Keep the permissions of the file being replaced; a new file gets the
  // usual 0666 less the umask from open().
  struct stat old {};
  bool hadOld = ::stat(name.c_str(), &old) == 0;
  // Creating over a file we may not write fails, as cutting it to length 0
  // would; renaming over it would otherwise replace a write-protected file.
  if (hadOld && S_ISREG(old.st_mode) && ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0 &&
      errno == EACCES)
    return EACCES;

  // A hidden name beside the target (same file system, so rename is atomic);
  // dot-files are not listed by the directory search.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = prefix + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  if (failedStep) *failedStep = ReplaceStep::Write;

  int rc = WriteAll(fd, bytes.data(), bytes.size());
  if (rc == 0 && hadOld && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) rc = errno;
  if (rc == 0 && ::fsync(fd) != 0) rc = errno;
  if (::close(fd) != 0 && rc == 0) rc = errno;
  if (rc == 0 && ::rename(temp.c_str(), name.c_str()) != 0) rc = errno;
  if (rc != 0) {
    ::unlink(temp.c_str());
    return rc;
  }
  return SyncDirectory(dir);
}

int AppendLineSynced(const std::string& name, const std::string& line) {
  int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int rc = 0;
  ssize_t n;
  // One write, so the line lands whole or not at all next to other lines;
  // EINTR before any byte is written is simply retried.
  do {
    n = ::write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0)
    rc = errno;
  else if (static_cast<std::size_t>(n) != line.size())
    rc = ENOSPC;  // a short write to a regular file: the disk is full
  if (rc == 0 && ::fsync(fd) != 0) rc = errno;
  if (::close(fd) != 0 && rc == 0) rc = errno;
  return rc;
}

}  // namespace vtx
