// The file system on Linux: POSIX calls in the current directory. Every
// system call goes through the one hook, by its kind, so a test double
// can fail the Nth call of a kind with a chosen errno or a short write, and
// leave the syncs out for speed, while everything else passes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vtx {

// The kinds of system call the file service makes. Create is an open that
// may make the file; Open one that never does; OpenDirectory the open of a
// folder for its sync. List reads a folder's names, Stat asks after a file
// (stat, fstat and lstat), Truncate cuts an open file back and
// TruncateName a file by its name; ProcessCheck asks whether the process
// that left a temporary still runs.
enum class FileCall {
  Create,
  Open,
  Write,
  Sync,
  Rename,
  SyncDirectory,
  Read,
  Close,
  List,
  Stat,
  FreeSpace,
  OpenDirectory,
  Access,
  ChangeMode,
  Unlink,
  Truncate,
  TruncateName,
  ProcessCheck,
};

// The one table of the calls: each kind with its name, in the order of the
// kinds, for the hook, its fault plans and the names of their cases.
struct FileCallEntry {
  FileCall Call;
  const char* Name;
};
inline constexpr FileCallEntry kFileCalls[] = {
    {FileCall::Create, "create"},
    {FileCall::Open, "open"},
    {FileCall::Write, "write"},
    {FileCall::Sync, "fsync"},
    {FileCall::Rename, "rename"},
    {FileCall::SyncDirectory, "directory sync"},
    {FileCall::Read, "read"},
    {FileCall::Close, "close"},
    {FileCall::List, "list"},
    {FileCall::Stat, "stat"},
    {FileCall::FreeSpace, "free space"},
    {FileCall::OpenDirectory, "directory open"},
    {FileCall::Access, "access"},
    {FileCall::ChangeMode, "chmod"},
    {FileCall::Unlink, "unlink"},
    {FileCall::Truncate, "ftruncate"},
    {FileCall::TruncateName, "truncate"},
    {FileCall::ProcessCheck, "process check"},
};
inline constexpr std::size_t kFileCallCount = sizeof kFileCalls / sizeof kFileCalls[0];

constexpr bool FileCallsInOrder() {
  for (std::size_t k = 0; k < kFileCallCount; ++k)
    if (kFileCalls[k].Call != static_cast<FileCall>(k)) return false;
  return true;
}
static_assert(FileCallsInOrder(), "the table lists the kinds in their order");

const char* FileCallName(FileCall call);

class LinuxFiles : public Files {
 public:
  ErrorNumber OpenForInput(const std::string& name) override;
  ErrorNumber ReadWhole(const std::string& name, std::string& bytes,
                        std::size_t maxBytes = static_cast<std::size_t>(-1)) override;
  ErrorNumber ReadBackwards(const std::string& name, std::size_t blockBytes,
                            const std::function<bool(std::string_view block)>& take) override;
  ReplaceResult ReplaceWhole(const std::string& name, const std::string& bytes) override;
  ErrorNumber AppendLine(const std::string& name, const std::string& line) override;
  ErrorNumber ListDirectory(const std::string& dir, std::vector<std::string>& names) override;
  ErrorNumber Stat(const std::string& name, FileStatus& status) override;
  bool IsLinkLoop(const std::string& name) override;
  ErrorNumber FreeSpace(const std::string& dir, std::uint64_t& bytes) override;

 protected:
  // Asked before each system call of that kind: an errno other than 0 makes
  // the call fail with it without being made.
  virtual int BeforeCall(FileCall call) { return 0; }
  // The most bytes one write call of size bytes may move.
  virtual std::size_t WriteAllowance(std::size_t size) { return size; }
  // The most bytes one read call of size bytes may move (a read may come
  // back short at any time, as from a network file system or a signal).
  virtual std::size_t ReadAllowance(std::size_t size) { return size; }
  // False leaves out every fsync (file and directory); never in the program.
  virtual bool Syncs() const { return true; }

 private:
  // The system calls, each behind the hook: a descriptor or a count, or
  // -1 with errno set. No other code here calls the system.
  int OpenCall(FileCall call, const std::string& path, int flags, unsigned mode = 0);
  int OpenDirectoryCall(const std::string& dir);
  long WriteCall(int fd, const char* data, std::size_t size);
  long ReadCall(int fd, char* data, std::size_t size);
  long ReadAtCall(int fd, char* data, std::size_t size, std::uint64_t offset);
  int SyncCall(FileCall call, int fd);
  int CloseCall(int fd);
  int RenameCall(const std::string& from, const std::string& to);
  int StatCall(const std::string& path, FileStatus& status, unsigned* permissions = nullptr);
  int FstatCall(int fd, FileStatus& status);
  int LinkStatCall(const std::string& path, FileStatus& status);
  int ListCall(const std::string& dir, std::vector<std::string>& names);
  int AccessCall(const std::string& path);
  int ChangeModeCall(int fd, unsigned permissions);
  int UnlinkCall(const std::string& path);
  int TruncateCall(int fd, std::uint64_t length);
  int TruncateNameCall(const std::string& path, std::uint64_t length);
  int FreeSpaceCall(const std::string& dir, std::uint64_t& bytes);
  // Whether process pid runs, as kill(pid, 0): 0, or -1 with errno
  // (ESRCH: it has gone).
  int ProcessCheckCall(long pid);

  // True when the directory part of name (if any) is an existing directory.
  bool DirectoryOfNameExists(const std::string& name);
  // Removes the temporaries that earlier saves of this name left behind.
  void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix, const std::string& base);
  // Opens a regular file for reading into fd, its size (when asked) from
  // the same descriptor; 0 or the error number.
  ErrorNumber OpenRegularForReading(const std::string& name, int& fd, std::uint64_t* size = nullptr);
  int WriteAll(int fd, const std::string& bytes);
  int SyncDirectory(const std::string& dir);
};

}  // namespace vtx
