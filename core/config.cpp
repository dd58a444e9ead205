#include "core/config.h"


#include "core/context.h"
#include "core/error_handler.h"
#include "platform/files/file_primitives.h"

namespace vtx {

void LoadConfig(Context& ctx) {
  ctx.config = ConfigRecord{};
  Files& files = ctx.platform.files;
  const std::string name = FindFileName(files, kConfigFileName);
  if (name.empty()) return;
  // A file that cannot be read, or is not one of ours, leaves the defaults.
  std::string content;
  if (files.ReadWhole(name, content, kConfigSize)) return;
  if (const std::optional<ConfigRecord> read = ConfigRecordFromFile(content)) ctx.config = *read;
}

void SaveConfig(Context& ctx) {
  auto bytes = ctx.config.ToBytes();
  Files& files = ctx.platform.files;
  Guarded(ctx, [&] {
    std::string content(bytes.begin(), bytes.end());
    // The file the configuration was read from is the one replaced, so a
    // folder never holds two of them; a new one is CONFIG.DAT.
    std::string name = FindFileName(files, kConfigFileName);
    if (name.empty()) name = kConfigFileName;
    // The bytes a longer file has past the record are kept. A name that is
    // there but cannot be read (a directory, a FIFO) fails here, before
    // anything is written.
    std::string previous;
    const ErrorNumber err = files.ReadWhole(name, previous);
    if (err && err != kFileNotFound) return err;
    if (previous.size() > static_cast<std::size_t>(kConfigSize)) content += previous.substr(kConfigSize);
    return files.ReplaceWhole(name, content).Error;
  });
}

}  // namespace vtx
