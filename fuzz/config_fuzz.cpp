// Fuzz target: LoadConfig over a file service whose CONFIG.DAT holds the
// input. A file of 46 bytes or more that starts with format 1 and the
// signature is taken field for field (its first 46 bytes come back from the
// record unchanged); anything else leaves the defaults.
#include <algorithm>

#include "core/config.h"
#include "fuzz/support/fuzz_world.h"

using namespace vtx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::OneFileWorld world(kConfigFileName, "", 0);
  const std::string_view content = fuzz::Bytes(data, size);
  world.files.Hold(content, content.size());
  world.ctx.config.PortDigit = '9';  // a record left from before
  LoadConfig(world.ctx);

  const auto bytes = world.ctx.config.ToBytes();
  const bool ours = size >= static_cast<std::size_t>(kConfigSize) && data[0] == 1 && data[1] == 0 && data[2] == 0xAA &&
                    data[3] == 0x55;
  if (ours) {
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), data), "record differs from the file's first 46 bytes");
  } else {
    FUZZ_CHECK(bytes == ConfigRecord{}.ToBytes(), "a file not ours (%zu bytes) changed the defaults", size);
  }
  return 0;
}
