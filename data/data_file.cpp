#include "data/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "core/context.h"
#include "core/error_handler.h"
#include "ui/keys.h"
#include "ui/toolkit.h"
#include "util/atomic_file.h"
#include "util/file_primitives.h"

namespace vtx {

namespace {

constexpr int kMaxLoadBytes = 9000;

const std::map<int, const char*>& FileNameMessages() {
  static const std::map<int, const char*> messages = {
      {52, "Bad File Name or Number"}, {54, "Bad File Mode"},      {57, "Drive I/O Error"},
      {64, "Bad File Name"},           {68, "Drive Unavailable"},  {70, "Permission Denied"},
      {71, "Drive Not Ready"},         {72, "Disk Media Error"},   {75, "Path/File Access Error"},
      {76, "Path Not Found"},
  };
  return messages;
}

// True when the directory part of name (if any) is an existing directory.
bool DirectoryOfNameExists(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return true;
  std::string dir = slash == 0 ? "/" : name.substr(0, slash);
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opening a name for input, as the file statements do: a directory is a
// path/file access error, a missing file is file not found, and a name in a
// directory that does not exist is path not found (Linux says ENOENT for
// both of the last two).
int OpenForInput(const std::string& name) {
  if (name.empty()) return kBadFileName;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT && !DirectoryOfNameExists(name)) return kPathNotFound;
    return ErrorNumberFromErrno(err);
  }
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = ErrorNumberFromErrno(errno);
  else if (S_ISDIR(st.st_mode))
    err = kPathFileAccessError;
  ::close(fd);
  return err;
}

void AlertForTwoSeconds(Context& ctx, const std::string& text) {
  ShowAlert(ctx, text);
  SleepOrKey(ctx, 2);
  RestoreTitleLine(ctx);
}

}  // namespace

bool CheckFileName(Context& ctx, const std::string& name) {
  ProbeScope probe(ctx);
  Guarded(ctx, [&] { return OpenForInput(name); });
  probe.End();
  auto it = FileNameMessages().find(probe.ErrorNumber());
  if (it == FileNameMessages().end()) return true;
  ErrorBeep(ctx);
  ShowAlert(ctx, it->second);
  SleepOrKey(ctx, 4);
  WaitForKey(ctx);
  RestoreTitleLine(ctx);
  return false;
}

void SaveDataFile(Context& ctx, const std::string& name, int count, const DataSet& set) {
  if (count == 0) {
    ErrorBeep(ctx);
    ShowMessage(ctx, "No Data in Memory");
    SleepOrKey(ctx, 2);
    ClearMessageLine(ctx);
    return;
  }
  if (!CheckFileName(ctx, name)) return;
  const std::int64_t needed = static_cast<std::int64_t>(RecordBytes) * count;
  for (;;) {
    std::int64_t free = ctx.DataFileFreeSpace ? ctx.DataFileFreeSpace() : DriveFreeSpace("@");
    if (free < 0) free = 0;
    if (needed <= free) break;
    ErrorBeep(ctx);
    ShowAlert(ctx, "Disk Space Full: Insert Formatted Disk, " + kEnterSymbol + " to Continue; Other to Quit");
    Key key = WaitKey(ctx);
    RestoreTitleLine(ctx);
    if (key.IsExtended() || key.Char != 13) return;
  }
  ShowMessage(ctx, "Saving Data File");
  // The file is replaced whole: a crash or power cut during the save leaves
  // the previous file as it was, never a cut-off one.
  ReplaceStep failed = ReplaceStep::Create;
  const std::string bytes = EncodeRecords(set, count);
  int err = ReplaceFile(name, bytes, &failed);
  if (err != 0 && failed == ReplaceStep::Create) {
    AlertForTwoSeconds(ctx, "Error Creating File: " + name);
    ClearMessageLine(ctx);
    return;
  }
  if (err != 0) AlertForTwoSeconds(ctx, "Error Writing File: " + name);
  ClearMessageLine(ctx);
  if (err == 0 && ctx.DataFileSaved) ctx.DataFileSaved(name, static_cast<int>(bytes.size() / RecordBytes));
}

int LoadDataFile(Context& ctx, const std::string& name, DataSet& set) {
  if (!CheckFileName(ctx, name)) return set.Count;
  set.Count = 0;
  DirectorySearch search;
  std::uint32_t size = 0;
  if (search.FindFirst(name, 0) == 0) size = search.FoundSize().Bytes();
  if (size > static_cast<std::uint32_t>(kMaxLoadBytes)) size = kMaxLoadBytes;
  ShowMessage(ctx, "Loading Data File");
  HandleResult file = FileOpen(name, 0, 2);
  if (file.Error != 0) {
    ClearMessageLine(ctx);
    set.Count = 0;
    return 0;
  }
  std::string bytes(size, '\0');
  TransferResult read = FileRead(file.Handle, bytes.data(), size);
  bytes.resize(read.Bytes);
  DecodeRecords(bytes, set);
  FileClose(file.Handle);
  ClearMessageLine(ctx);
  return set.Count;
}

}  // namespace vtx
