#include "data/data_file.h"

#include <map>

#include "core/context.h"
#include "core/error_handler.h"
#include "core/keys.h"
#include "ui/toolkit.h"
#include "platform/files/file_primitives.h"

namespace vtx {

namespace {

constexpr int kMaxLoadBytes = 9000;

const std::map<int, const char*>& FileNameMessages() {
  static const std::map<int, const char*> messages = {
      {52, "Bad File Name or Number"}, {54, "Bad File Mode"},     {57, "Drive I/O Error"}, {64, "Bad File Name"},
      {68, "Drive Unavailable"},       {70, "Permission Denied"}, {71, "Drive Not Ready"}, {72, "Disk Media Error"},
      {75, "Path/File Access Error"},  {76, "Path Not Found"},
  };
  return messages;
}

void AlertForTwoSeconds(Context& ctx, const std::string& text) {
  ShowAlert(ctx, text);
  SleepOrKey(ctx, 2);
  RestoreTitleLine(ctx);
}

}  // namespace

bool CheckFileName(Context& ctx, const std::string& name) {
  // Opening for input, as the file statements do: a directory or any other
  // special file is a path/file access error, a missing file is file not
  // found, a name in a directory that does not exist path not found.
  ProbeScope probe(ctx);
  Guarded(ctx, [&] { return ctx.platform.files.OpenForInput(name); });
  probe.End();
  auto it = FileNameMessages().find(probe.ErrorNumber().Value());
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
    std::int64_t free = DriveFreeSpace(ctx.platform.files, "@");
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
  ReplaceResult saved = ctx.platform.files.ReplaceWhole(name, EncodeRecords(set, count));
  if (saved.Error && saved.Step == ReplaceStep::Create) {
    AlertForTwoSeconds(ctx, "Error Creating File: " + name);
    ClearMessageLine(ctx);
    return;
  }
  if (saved.Error) AlertForTwoSeconds(ctx, "Error Writing File: " + name);
  ClearMessageLine(ctx);
}

int LoadDataFile(Context& ctx, const std::string& name, DataSet& set) {
  if (!CheckFileName(ctx, name)) return set.Count;
  return ReadDataFile(ctx, name, set);
}

int ReadDataFile(Context& ctx, const std::string& name, DataSet& set) {
  set.Count = 0;
  Files& files = ctx.platform.files;
  DirectorySearch search(files);
  std::uint32_t size = 0;
  // The file whose size is found is the file read.
  std::string found = name;
  if (search.FindFirst(name, 0) == 0) {
    size = search.FoundSize().Bytes();
    found = search.FoundPath();
  }
  if (size > static_cast<std::uint32_t>(kMaxLoadBytes)) size = kMaxLoadBytes;
  ShowMessage(ctx, "Loading Data File");
  // A file that cannot be opened or read loads as an empty set; one that
  // turns out shorter than found loads the whole records it holds.
  std::string bytes;
  if (!files.ReadWhole(found, bytes, size)) DecodeRecords(bytes, set);
  ClearMessageLine(ctx);
  return set.Count;
}

}  // namespace vtx
