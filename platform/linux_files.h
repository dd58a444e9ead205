// The file system on Linux: POSIX calls in the current directory. Every
// system call goes through one small hook per kind of call, so a test double
// can fail the Nth call of a kind with a chosen errno or a short write, and
// leave the syncs out for speed, while everything else passes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vtx {

// The kinds of system call the file service makes. Create is an open that
// may make the file; Open one that never does.
enum class FileCall { Create, Open, Write, Sync, Rename, SyncDirectory, Read, Close, List, Stat, FreeSpace };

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
  // The system calls, each behind its hook: a descriptor or a count, or
  // -1 with errno set.
  int OpenCall(FileCall call, const std::string& path, int flags, unsigned mode = 0);
  long WriteCall(int fd, const char* data, std::size_t size);
  long ReadCall(int fd, char* data, std::size_t size);
  long ReadAtCall(int fd, char* data, std::size_t size, std::uint64_t offset);
  int SyncCall(FileCall call, int fd);
  int CloseCall(int fd);
  int RenameCall(const std::string& from, const std::string& to);
  int StatCall(const std::string& path, FileStatus& status, unsigned* permissions = nullptr);
  int FstatCall(int fd, FileStatus& status);

  // Opens a regular file for reading into fd, its size (when asked) from
  // the same descriptor; 0 or the error number.
  ErrorNumber OpenRegularForReading(const std::string& name, int& fd, std::uint64_t* size = nullptr);
  int WriteAll(int fd, const std::string& bytes);
  int SyncDirectory(const std::string& dir);
};

}  // namespace vtx
