// The file service on Linux, from plain descriptors: non-blocking opens that
// refuse special files, whole-file replaces by a synced hidden temporary file
// and a rename (clearing the temporaries earlier saves of that name left),
// appends cut back to their old length when they fail, and reads of a
// file's end block by block.
#include "platform/files/linux_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/error_numbers.h"

namespace vtx {

namespace {

// Splits a name into its directory ("." when it has none) and the rest.
struct NameParts {
  std::string Dir, Prefix, Base;
};

NameParts SplitName(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {".", "", name};
  return {slash == 0 ? "/" : name.substr(0, slash), name.substr(0, slash + 1), name.substr(slash + 1)};
}

FileStatus StatusOf(const struct stat& st) {
  FileStatus status;
  status.Type = S_ISREG(st.st_mode)   ? FileStatus::Kind::Regular
                : S_ISDIR(st.st_mode) ? FileStatus::Kind::Directory
                                      : FileStatus::Kind::Other;
  status.Size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  status.ReadOnly = (st.st_mode & 0222) == 0;
  std::tm local{};
  ::localtime_r(&st.st_mtime, &local);
  status.Modified = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     static_cast<double>(local.tm_sec)};
  return status;
}

// A failed call's errno, as the system's error number.
ErrorNumber Failed() { return ErrorNumberFromErrno(errno); }

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that made a hidden temporary of base, when name is one:
// exactly ".BASE.<pid>.<n>", as ReplaceWhole names them; 0 otherwise.
pid_t TemporaryOwner(const std::string& name, const std::string& base) {
  const std::string prefix = "." + base + ".";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dot = rest.find('.');
  if (dot == std::string::npos || !AllDigits(rest.substr(0, dot)) || !AllDigits(rest.substr(dot + 1))) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dot)));
}

}  // namespace

const char* FileCallName(FileCall call) {
  static_assert(kFileCallCount == static_cast<std::size_t>(FileCall::ProcessCheck) + 1, "a name for every call");
  return kFileCalls[static_cast<std::size_t>(call)].Name;
}

int LinuxFiles::OpenCall(FileCall call, const std::string& path, int flags, unsigned mode) {
  if (int err = BeforeCall(call)) return errno = err, -1;
  return ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
}

long LinuxFiles::WriteCall(int fd, const char* data, std::size_t size) {
  if (int err = BeforeCall(FileCall::Write)) return errno = err, -1;
  return ::write(fd, data, WriteAllowance(size));
}

long LinuxFiles::ReadCall(int fd, char* data, std::size_t size) {
  if (int err = BeforeCall(FileCall::Read)) return errno = err, -1;
  return ::read(fd, data, ReadAllowance(size));
}

long LinuxFiles::ReadAtCall(int fd, char* data, std::size_t size, std::uint64_t offset) {
  if (int err = BeforeCall(FileCall::Read)) return errno = err, -1;
  return ::pread(fd, data, ReadAllowance(size), static_cast<off_t>(offset));
}

int LinuxFiles::SyncCall(FileCall call, int fd) {
  if (int err = BeforeCall(call)) return errno = err, -1;
  return ::fsync(fd);
}

int LinuxFiles::CloseCall(int fd) {
  // The descriptor is given back even when the close reports a failure.
  int err = BeforeCall(FileCall::Close);
  int rc = ::close(fd);
  if (err) return errno = err, -1;
  return rc;
}

int LinuxFiles::RenameCall(const std::string& from, const std::string& to) {
  if (int err = BeforeCall(FileCall::Rename)) return errno = err, -1;
  return ::rename(from.c_str(), to.c_str());
}

int LinuxFiles::StatCall(const std::string& path, FileStatus& status, unsigned* permissions) {
  if (int err = BeforeCall(FileCall::Stat)) return errno = err, -1;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  status = StatusOf(st);
  if (permissions) *permissions = st.st_mode & 07777;
  return 0;
}

int LinuxFiles::FstatCall(int fd, FileStatus& status) {
  if (int err = BeforeCall(FileCall::Stat)) return errno = err, -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  status = StatusOf(st);
  return 0;
}

int LinuxFiles::LinkStatCall(const std::string& path, FileStatus& status) {
  if (int err = BeforeCall(FileCall::Stat)) return errno = err, -1;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  status = StatusOf(st);
  return 0;
}

int LinuxFiles::OpenDirectoryCall(const std::string& dir) {
  if (int err = BeforeCall(FileCall::OpenDirectory)) return errno = err, -1;
  return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int LinuxFiles::ListCall(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  if (int err = BeforeCall(FileCall::List)) return errno = err, -1;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return -1;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(d);
  return 0;
}

int LinuxFiles::AccessCall(const std::string& path) {
  if (int err = BeforeCall(FileCall::Access)) return errno = err, -1;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS);
}

int LinuxFiles::ChangeModeCall(int fd, unsigned permissions) {
  if (int err = BeforeCall(FileCall::ChangeMode)) return errno = err, -1;
  return ::fchmod(fd, static_cast<mode_t>(permissions));
}

int LinuxFiles::UnlinkCall(const std::string& path) {
  if (int err = BeforeCall(FileCall::Unlink)) return errno = err, -1;
  return ::unlink(path.c_str());
}

int LinuxFiles::TruncateCall(int fd, std::uint64_t length) {
  if (int err = BeforeCall(FileCall::Truncate)) return errno = err, -1;
  return ::ftruncate(fd, static_cast<off_t>(length));
}

int LinuxFiles::TruncateNameCall(const std::string& path, std::uint64_t length) {
  if (int err = BeforeCall(FileCall::TruncateName)) return errno = err, -1;
  return ::truncate(path.c_str(), static_cast<off_t>(length));
}

int LinuxFiles::FreeSpaceCall(const std::string& dir, std::uint64_t& bytes) {
  if (int err = BeforeCall(FileCall::FreeSpace)) return errno = err, -1;
  struct statvfs fs {};
  if (::statvfs(dir.c_str(), &fs) != 0) return -1;
  bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  return 0;
}

int LinuxFiles::ProcessCheckCall(long pid) {
  if (int err = BeforeCall(FileCall::ProcessCheck)) return errno = err, -1;
  return ::kill(static_cast<pid_t>(pid), 0);
}

bool LinuxFiles::DirectoryOfNameExists(const std::string& name) {
  FileStatus status;
  return StatCall(SplitName(name).Dir, status) == 0 && status.Type == FileStatus::Kind::Directory;
}

// A save killed between creating its temporary and renaming it leaves the
// temporary behind, and so does one whose failed save could not remove it;
// the next save of the same name removes them. Only this name's own
// temporaries are touched, only regular files, and only those whose process
// has gone or is this one (its saves of a name are made one after the
// other): one of another process that still runs may be another program
// saving the same name at this moment, whose rename would fail if its
// temporary vanished. Best effort: a leftover that cannot be removed costs a
// little space, never the save.
void LinuxFiles::RemoveStaleTemporaries(const std::string& dir, const std::string& prefix, const std::string& base) {
  std::vector<std::string> names;
  if (ListCall(dir, names) != 0) return;
  const pid_t self = ::getpid();
  for (const std::string& name : names) {
    const pid_t owner = TemporaryOwner(name, base);
    if (owner <= 0) continue;
    if (owner != self && (ProcessCheckCall(owner) == 0 || errno != ESRCH))
      continue;  // still running (or not ours to ask)
    const std::string path = prefix + name;
    FileStatus status;
    if (LinkStatCall(path, status) == 0 && status.Type == FileStatus::Kind::Regular) UnlinkCall(path);
  }
}

ErrorNumber LinuxFiles::OpenRegularForReading(const std::string& name, int& fd, std::uint64_t* size) {
  if (name.empty()) return kBadFileName;
  // Non-blocking, so a FIFO or a device never holds the program up.
  fd = OpenCall(FileCall::Open, name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    // Linux says ENOENT both for a missing file and for a missing directory.
    if (errno == ENOENT && !DirectoryOfNameExists(name)) return kPathNotFound;
    return Failed();
  }
  FileStatus status;
  ErrorNumber err;
  if (FstatCall(fd, status) != 0) err = Failed();
  else if (status.Type != FileStatus::Kind::Regular) err = kPathFileAccessError;
  else if (size) *size = status.Size;
  if (err) {
    CloseCall(fd);
    fd = -1;
  }
  return err;
}

ErrorNumber LinuxFiles::OpenForInput(const std::string& name) {
  int fd = -1;
  ErrorNumber err = OpenRegularForReading(name, fd);
  if (fd >= 0) CloseCall(fd);  // nothing was read or written: a failing close changes nothing
  return err;
}

ErrorNumber LinuxFiles::ReadWhole(const std::string& name, std::string& bytes, std::size_t maxBytes) {
  bytes.clear();
  int fd = -1;
  ErrorNumber err = OpenRegularForReading(name, fd);
  if (err) return err;
  char block[8192];
  while (!err && bytes.size() < maxBytes) {
    std::size_t want = std::min(sizeof block, maxBytes - bytes.size());
    long n = ReadCall(fd, block, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = Failed();
    } else if (n == 0) {
      break;  // end of file
    } else {
      bytes.append(block, static_cast<std::size_t>(n));
    }
  }
  // The bytes are in memory already; a close that fails after a read loses
  // nothing.
  CloseCall(fd);
  if (err) bytes.clear();
  return err;
}

ErrorNumber LinuxFiles::ReadBackwards(const std::string& name, std::size_t blockBytes,
                                      const std::function<bool(std::string_view)>& take) {
  int fd = -1;
  std::uint64_t end = 0;
  ErrorNumber err = OpenRegularForReading(name, fd, &end);
  if (err) return err;
  // One buffer for every block; a file smaller than a block costs its size.
  std::string block(static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::size_t>(blockBytes, 1), end)), '\0');
  while (!err && end > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end));
    const std::uint64_t start = end - want;
    std::size_t got = 0;
    while (got < want) {
      long n = ReadAtCall(fd, block.data() + got, want - got, start + got);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = Failed();
        break;
      }
      if (n == 0) break;  // the file has shrunk since it was opened
      got += static_cast<std::size_t>(n);
    }
    if (err || got < want) break;
    end = start;
    if (!take(std::string_view(block.data(), want))) break;
  }
  // What was read has been handed over already; a close that fails after a
  // read loses nothing.
  CloseCall(fd);
  return err;
}

int LinuxFiles::WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    long n = WriteCall(fd, data, size);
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

int LinuxFiles::SyncDirectory(const std::string& dir) {
  int fd = OpenDirectoryCall(dir);
  if (fd < 0) return errno;
  int rc = 0;
  // Some file systems cannot sync a directory at all (EINVAL); the rename
  // has then been made as durable as that file system allows.
  if (SyncCall(FileCall::SyncDirectory, fd) != 0 && errno != EINVAL) rc = errno;
  CloseCall(fd);  // nothing was written through it: a failing close changes nothing
  return rc;
}

ReplaceResult LinuxFiles::ReplaceWhole(const std::string& name, const std::string& bytes) {
  const auto fail = [](int err, ReplaceStep step) { return ReplaceResult{ErrorNumberFromErrno(err), step}; };
  if (name.empty()) return fail(ENOENT, ReplaceStep::Create);
  NameParts parts = SplitName(name);
  if (parts.Base.empty()) return fail(EISDIR, ReplaceStep::Create);

  // Keep the permissions of the file being replaced; a new file gets the
  // usual 0666 less the umask from open().
  FileStatus old;
  unsigned oldPermissions = 0;
  bool hadOld = false;
  if (StatCall(name, old, &oldPermissions) == 0) {
    hadOld = true;
    // Only a regular file is replaced: a rename would put a file in place
    // of a directory, a FIFO or a device.
    if (old.Type != FileStatus::Kind::Regular) return {kPathFileAccessError, ReplaceStep::Create};
    // Creating over a file we may not write fails, as cutting it to length 0
    // would; renaming over it would otherwise replace a write-protected file.
    if (AccessCall(name) != 0 && errno == EACCES) return fail(EACCES, ReplaceStep::Create);
  } else if (errno != ENOENT) {
    return fail(errno, ReplaceStep::Create);
  }

  RemoveStaleTemporaries(parts.Dir, parts.Prefix, parts.Base);

  // A hidden name beside the target (same file system, so rename is atomic);
  // dot-files are not listed by the directory search.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = parts.Prefix + "." + parts.Base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
    fd = OpenCall(FileCall::Create, temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) return fail(errno, ReplaceStep::Create);
  }
  if (fd < 0) return fail(EEXIST, ReplaceStep::Create);

  int rc = WriteAll(fd, bytes);
  if (rc == 0 && hadOld && ChangeModeCall(fd, oldPermissions) != 0) rc = errno;
  if (rc == 0 && Syncs() && SyncCall(FileCall::Sync, fd) != 0) rc = errno;
  if (CloseCall(fd) != 0 && rc == 0) rc = errno;
  if (rc == 0 && RenameCall(temp, name) != 0) rc = errno;
  if (rc != 0) {
    UnlinkCall(temp);  // one left behind goes at the next save of the name
    return fail(rc, ReplaceStep::Write);
  }
  if (Syncs()) rc = SyncDirectory(parts.Dir);
  return rc == 0 ? ReplaceResult{} : fail(rc, ReplaceStep::Write);
}

ErrorNumber LinuxFiles::AppendLine(const std::string& name, const std::string& line) {
  if (name.empty()) return kBadFileName;
  // A FIFO or a device is refused before it is opened, and the open does not
  // block in case one is put in place between the two calls.
  FileStatus status;
  if (StatCall(name, status) == 0 && status.Type != FileStatus::Kind::Regular) return kPathFileAccessError;
  int fd = OpenCall(FileCall::Create, name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0666);
  if (fd < 0) return Failed();
  ErrorNumber err = FstatCall(fd, status) != 0                 ? Failed()
                    : status.Type != FileStatus::Kind::Regular ? kPathFileAccessError
                                                               : kNoError;
  if (err) {
    CloseCall(fd);
    return err;
  }
  const std::uint64_t oldLength = status.Size;

  // One write, so the line lands whole next to other lines; EINTR before any
  // byte is written is simply retried.
  int rc = 0;
  long n;
  do {
    n = WriteCall(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) rc = errno;
  else if (static_cast<std::size_t>(n) != line.size())
    rc = ENOSPC;  // a short write to a regular file: the disk is full
  if (rc == 0 && Syncs() && SyncCall(FileCall::Sync, fd) != 0) rc = errno;
  // Whole or absent: a line that did not land whole is cut off again, so the
  // next line never starts glued to a fragment.
  // Where the descriptor cannot cut it, the name is tried.
  if (rc != 0 && (TruncateCall(fd, oldLength) == 0 || TruncateNameCall(name, oldLength) == 0) && Syncs())
    SyncCall(FileCall::Sync, fd);
  if (CloseCall(fd) != 0 && rc == 0) {
    rc = errno;
    if (TruncateNameCall(name, oldLength) != 0) { /* the failure is reported below either way */
    }
  }
  return ErrorNumberFromErrno(rc);
}

ErrorNumber LinuxFiles::ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  if (ListCall(dir, names) == 0) return kNoError;
  // A directory that is not there is a path that is not there.
  return errno == ENOENT ? kPathNotFound : Failed();
}

ErrorNumber LinuxFiles::Stat(const std::string& name, FileStatus& status) {
  return StatCall(name, status) == 0 ? kNoError : Failed();
}

bool LinuxFiles::IsLinkLoop(const std::string& name) {
  FileStatus status;
  return StatCall(name, status) != 0 && errno == ELOOP;
}

ErrorNumber LinuxFiles::FreeSpace(const std::string& dir, std::uint64_t& bytes) {
  bytes = 0;
  return FreeSpaceCall(dir, bytes) == 0 ? kNoError : Failed();
}

}  // namespace vtx
