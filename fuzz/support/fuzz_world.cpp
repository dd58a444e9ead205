// The one-file world of the fuzz targets.
#include "fuzz/support/fuzz_world.h"

#include <algorithm>

#include "platform/error_numbers.h"
#include "ui/alert_display.h"
#include "ui/text_screen.h"

namespace vtx::fuzz {

ErrorNumber OneFileFiles::OpenForInput(const std::string& name) { return name == name_ ? kNoError : kFileNotFound; }

ErrorNumber OneFileFiles::ReadWhole(const std::string& name, std::string& bytes, std::size_t maxBytes) {
  if (name != name_) return kFileNotFound;
  // A file longer than maxBytes is cut to its first maxBytes bytes and still reported as read
  // without error.
  bytes = bytes_.substr(0, maxBytes);
  return kNoError;
}

ErrorNumber OneFileFiles::ReadBackwards(const std::string& name, std::size_t blockBytes,
                                        const std::function<bool(std::string_view)>& take) {
  if (name != name_) return kFileNotFound;
  const std::string_view bytes = bytes_;
  // A block size of 0 becomes 1; otherwise start would equal end and the loop would never finish.
  const std::size_t block = std::max<std::size_t>(blockBytes, 1);
  // Blocks go from the end to the front, each in file order: 10 bytes in blocks of 4 give bytes
  // 6-9, 2-5, then 0-1. An empty file never calls take, and a stop by take still returns kNoError.
  for (std::size_t end = bytes.size(); end > 0;) {
    const std::size_t start = end > block ? end - block : 0;
    if (!take(bytes.substr(start, end - start))) break;
    end = start;
  }
  return kNoError;
}

ReplaceResult OneFileFiles::ReplaceWhole(const std::string&, const std::string&) {
  return {kPermissionDenied, ReplaceStep::Create};
}

ErrorNumber OneFileFiles::AppendLine(const std::string&, const std::string&) { return kPermissionDenied; }

ErrorNumber OneFileFiles::ListDirectory(const std::string&, std::vector<std::string>& names) {
  names = {name_};
  return kNoError;
}

ErrorNumber OneFileFiles::Stat(const std::string& name, FileStatus& status) {
  if (name != name_) return kFileNotFound;
  status = FileStatus{};
  status.Type = FileStatus::Kind::Regular;
  // Comes from listedSize_, not bytes_.size(), so it can disagree with what ReadWhole gives.
  status.Size = listedSize_;
  return kNoError;
}

ErrorNumber OneFileFiles::FreeSpace(const std::string&, std::uint64_t& bytes) {
  bytes = 0;
  return kNoError;
}

// Members are initialised in declaration order, so the services must stay declared before
// platform, and platform before ctx.
OneFileWorld::OneFileWorld(std::string name, std::string bytes, std::uint64_t listedSize)
    : files(std::move(name), std::move(bytes), listedSize),
      platform{host, host, host, host, host, serial, files, shell, printer},
      ctx(platform) {
  AttachToolkit(ctx);
}

}  // namespace vtx::fuzz
