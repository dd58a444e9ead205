// Fuzz target: LoadDataFile over a file service whose one file holds the
// input. The first byte picks the data set (a run's 1500 records or the
// logger's 1024) and whether the size the directory listing gives differs
// from the bytes a read finds (the next 4 bytes, little-endian); the rest is
// the file. The set must hold exactly the whole records of what was read,
// at most 9000 bytes and at most its capacity, each as the file has it.
#include <memory>

#include "data/data_file.h"
#include "fuzz/support/fuzz_world.h"

using namespace vtx;

namespace {

constexpr const char* kName = "FUZZ.DAT";
constexpr std::size_t kMaxLoadBytes = 9000;

std::int16_t Word(std::string_view bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                   (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::OneFileWorld world(kName, "", 0);
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string_view content = fuzz::Bytes(data + 1, size - 1);
  std::uint64_t listed = content.size();
  if ((flags & 2) && content.size() >= 4) {
    listed = static_cast<std::uint32_t>(Word(content, 0) & 0xFFFF) |
             (static_cast<std::uint32_t>(Word(content, 2) & 0xFFFF) << 16);
    content.remove_prefix(4);
  }
  world.files.Hold(content, listed);

  DataSet set((flags & 1) ? LoggerCapacity : FilesMenuCapacity);
  set.Count = 7;  // a set that held data before
  const int count = LoadDataFile(world.ctx, kName, set);

  const std::size_t read = std::min<std::size_t>({content.size(), static_cast<std::size_t>(listed), kMaxLoadBytes});
  const int expected = std::min(static_cast<int>(read / RecordBytes), set.Capacity);
  FUZZ_CHECK(count == set.Count, "returned %d, set holds %d", count, set.Count);
  FUZZ_CHECK(count == expected, "%d records loaded from %zu bytes read (listed %llu), expected %d", count, read,
             static_cast<unsigned long long>(listed), expected);
  for (int i = 1; i <= count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1) * RecordBytes;
    const DataRecord want{Word(content, at), Word(content, at + 2), Word(content, at + 4)};
    FUZZ_CHECK(set.Records[static_cast<std::size_t>(i)] == want, "record %d differs from the file", i);
  }
  return 0;
}
