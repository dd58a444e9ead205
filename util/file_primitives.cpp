/*
 * Offers DOS-style file calls on top of POSIX, with errno values folded into DOS error codes. A
 * search reads the whole directory at FindFirst, keeps the sorted matches and lets FindNext hand
 * them out one at a time; the Found methods describe the latest one. FileCreate and FileOpen
 * return a handle above 0 or an error, and the handle then serves FileRead and FileWrite until
 * FileClose. From those two, -1 marks a transfer cut short by the end of the file or a full disk.
 */
#include "util/file_primitives.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vtx {

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return dos::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::PathNotFound;
    case EMFILE:
    case ENFILE: return dos::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY: return dos::AccessDenied;
    case EBADF: return dos::InvalidHandle;
    case EINVAL: return dos::InvalidAccess;
    default: return dos::GeneralFailure;
  }
}

namespace {

bool IsDosNameChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  // strchr also finds the string's closing NUL, hence the second test.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

// The 8 + 3 places of a pattern or name; "*" fills its field with "?",
// unused places are blanks.
std::string FixedFields(std::string_view text) {
  std::string fields(11, ' ');
  std::size_t dot = text.find('.');
  std::string_view parts[2] = {text.substr(0, dot),
                               dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1)};
  const std::size_t start[2] = {0, 8}, width[2] = {8, 3};
  for (int f = 0; f < 2; ++f)
    for (std::size_t i = 0; i < width[f] && i < parts[f].size(); ++i) {
      if (parts[f][i] == '*') {
        std::fill(fields.begin() + static_cast<long>(start[f] + i),
                  fields.begin() + static_cast<long>(start[f] + width[f]), '?');
        break;
      }
      fields[start[f] + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[f][i])));
    }
  return fields;
}

std::uint16_t EntryDateWord(const std::tm& t) {
  // Month and day are stored from 1, unlike PackDate's, so the two words can't be mixed: 15 March
  // 2024 gives 44, 3 and 15, or 22639.
  int year = std::clamp(t.tm_year + 1900 - 1980, 0, 127);
  return static_cast<std::uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

std::uint16_t EntryTimeWord(const std::tm& t) {
  return static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (std::min(t.tm_sec, 59) / 2));
}

// A descriptor is a handle only when above 0; 0 stands for failure.
int AsHandle(int fd) {
  if (fd != 0) return fd;
  // Duplicates to 3 or above, clear of the standard streams; a failure here gives -1, and
  // OpenHandle reports it.
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

HandleResult OpenHandle(const std::string& name, int flags, mode_t mode) {
  int fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
  if (fd >= 0) fd = AsHandle(fd);
  if (fd < 0) return {0, DosErrorFromErrno(errno)};
  // A directory is not a file to read or write.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {0, dos::AccessDenied};
  }
  return {fd, 0};
}

}  // namespace

// One dot at most, since a dot is no name character: "A.B.C", "A." and ".x" all fail, which also
// keeps ReplaceFile's temporary files out of searches.
bool IsDosName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (!std::all_of(base.begin(), base.end(), IsDosNameChar)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  return !ext.empty() && ext.size() <= 3 && std::all_of(ext.begin(), ext.end(), IsDosNameChar);
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  std::string want = FixedFields(pattern), have = FixedFields(name);
  // A ? also matches an unused place, so "A?.TXT" finds "A.TXT"; both sides were upper-cased, so
  // case doesn't count.
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

int DirectorySearch::FindFirst(const std::string& pattern, int attributeMask) {
  // Leaves an earlier search as it was, since nothing has been cleared yet.
  if (pattern.empty()) return -1;
  matches_.clear();
  next_ = 0;

  std::size_t slash = pattern.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
  std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);

  DIR* d = ::opendir(dir.c_str());
  if (!d) return errno == ENOENT ? dos::PathNotFound : DosErrorFromErrno(errno);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (!IsDosName(name) || !MatchesDosPattern(namePattern, name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0) continue;  // e.g. a dangling link
    FoundEntry entry;
    if (S_ISREG(st.st_mode)) {
      entry.Attribute = attr::Archive;
    } else if (S_ISDIR(st.st_mode) && (attributeMask & attr::Directory)) {
      entry.Attribute = attr::Directory;
    } else {
      continue;  // devices, pipes, sockets, unasked-for directories
    }
    if ((st.st_mode & 0222) == 0) entry.Attribute |= attr::ReadOnly;
    entry.Name = name;
    entry.Size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
    std::tm local{};
    ::localtime_r(&st.st_mtime, &local);
    // The whole date is reset, as clamping the year alone would turn June 1975 into June 1980.
    if (local.tm_year + 1900 < 1980) {  // before the entry date's first day
      local = std::tm{};
      local.tm_mday = 1;
      local.tm_year = 80;
    }
    entry.Date = EntryDateWord(local);
    entry.Time = EntryTimeWord(local);
    matches_.push_back(std::move(entry));
  }
  ::closedir(d);
  // Directory order is arbitrary on Linux; name order keeps results stable.
  std::sort(matches_.begin(), matches_.end(),
            [](const FoundEntry& a, const FoundEntry& b) { return a.Name < b.Name; });
  if (matches_.empty()) return dos::FileNotFound;
  return FindNext();
}

int DirectorySearch::FindNext() {
  if (next_ >= matches_.size()) return dos::NoMoreFiles;
  found_ = matches_[next_++];
  return 0;
}

int DirectorySearch::FoundName(std::string& text) const {
  // 12 is the longest name, 8 + 1 + 3. Only the name's own length is overwritten, so the caller
  // must cut text by the returned length.
  if (text.size() < 12) return -1;
  text.replace(0, found_.Name.size(), found_.Name);
  return static_cast<int>(found_.Name.size());
}

SizeWords DirectorySearch::FoundSize() const {
  // Low word first: 70000 gives 4464 and 1.
  return {static_cast<std::uint16_t>(found_.Size & 0xFFFF), static_cast<std::uint16_t>(found_.Size >> 16)};
}

CalendarDate DirectorySearch::FoundDate() const {
  return {(found_.Date >> 5) & 15, found_.Date & 31, 1980 + (found_.Date >> 9)};
}

ClockTime DirectorySearch::FoundTime() const {
  return {found_.Time >> 11, (found_.Time >> 5) & 63, (found_.Time & 31) * 2};
}

// The mode counts only for a new file; an existing one keeps its permissions and is cut to length
// 0. A new read-only file can still be written through the handle returned here.
HandleResult FileCreate(const std::string& name, int attribute) {
  mode_t mode = (attribute & attr::ReadOnly) ? 0444 : 0666;
  return OpenHandle(name, O_RDWR | O_CREAT | O_TRUNC, mode);
}

HandleResult FileOpen(const std::string& name, int access, int sharing) {
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  // sharing is only range-checked: no lock is taken.
  if (access < 0 || access > 2 || sharing < 0 || sharing > 4) return {0, dos::InvalidAccess};
  return OpenHandle(name, kFlags[access], 0);
}

// Gathers short reads until count is reached: asking for 100 bytes with 60 left returns 60 and -1.
// An error returns 0 bytes even when some were already read.
TransferResult FileRead(int handle, void* block, std::size_t count) {
  if (handle <= 0) return {0, dos::InvalidHandle};
  auto* out = static_cast<char*>(block);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(handle, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {0, DosErrorFromErrno(errno)};
    }
    if (n == 0) return {done, -1};  // end of file
    done += static_cast<std::size_t>(n);
  }
  return {done, 0};
}

TransferResult FileWrite(int handle, const void* block, std::size_t count) {
  if (handle <= 0) return {0, dos::InvalidHandle};
  const auto* in = static_cast<const char*>(block);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk reports how much went out, and those bytes stay in the file.
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return {done, -1};  // disk full
      return {0, DosErrorFromErrno(errno)};
    }
    if (n == 0) return {done, -1};
    done += static_cast<std::size_t>(n);
  }
  return {done, 0};
}

// Ignoring 0 lets the result of a failed open be closed, and spares standard input.
void FileClose(int handle) {
  if (handle > 0) ::close(handle);
}

std::int64_t DriveFreeSpace(const std::string& drive) {
  // Letters of either case map to 1 to 26, so any drive letter gives -1, while an empty string
  // means the current drive.
  int number = drive.empty() ? 0 : static_cast<unsigned char>(drive[0]) % 32;
  if (number != 0) return -1;  // only the current drive exists here
  struct statvfs fs {};
  if (::statvfs(".", &fs) != 0) return -1;
  unsigned long long bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
  return static_cast<std::int64_t>(std::min<unsigned long long>(bytes, 0xFFFFFFFFull));
}

}  // namespace vtx
