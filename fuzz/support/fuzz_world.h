// What every fuzz target shares: a check that ends the run with its reason
// (libFuzzer then keeps the input that broke it), and a whole program on the
// test doubles whose file service holds one file with the fuzz input, so
// that a loader reads the input exactly as it would read a file on disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/test_printer.h"
#include "tests/support/test_shell.h"
#include "tests/support/virtual_host.h"

namespace vtx::fuzz {

// Ends the run with its message when the condition does not hold.
#define FUZZ_CHECK(condition, ...)                                                                \
  do {                                                                                            \
    if (!(condition)) {                                                                           \
      std::fprintf(stderr, "FUZZ_CHECK failed at %s:%d: %s\n  ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                                          \
      std::fputc('\n', stderr);                                                                   \
      std::abort();                                                                               \
    }                                                                                             \
  } while (0)

// The input as bytes.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A file service that holds one regular file in memory. The size a directory
// search finds may be set apart from the bytes a read gives, as for a file
// that changed between the two. Nothing can be written.
class OneFileFiles : public Files {
 public:
  OneFileFiles(std::string name, std::string bytes, std::uint64_t listedSize)
      : name_(std::move(name)), bytes_(std::move(bytes)), listedSize_(listedSize) {}
  // The file holds these bytes from now on.
  void Hold(std::string_view bytes, std::uint64_t listedSize) {
    bytes_.assign(bytes);
    listedSize_ = listedSize;
  }

  ErrorNumber OpenForInput(const std::string& name) override;
  ErrorNumber ReadWhole(const std::string& name, std::string& bytes, std::size_t maxBytes) override;
  ErrorNumber ReadBackwards(const std::string& name, std::size_t blockBytes,
                            const std::function<bool(std::string_view block)>& take) override;
  ReplaceResult ReplaceWhole(const std::string& name, const std::string& bytes) override;
  ErrorNumber AppendLine(const std::string& name, const std::string& line) override;
  ErrorNumber ListDirectory(const std::string& dir, std::vector<std::string>& names) override;
  ErrorNumber Stat(const std::string& name, FileStatus& status) override;
  ErrorNumber FreeSpace(const std::string& dir, std::uint64_t& bytes) override;

 private:
  std::string name_;
  std::string bytes_;
  std::uint64_t listedSize_;
};

// The program over the test doubles with the one file; no keys are scripted,
// so a loader that waited for one would end the run (an uncaught exception).
// A target builds it once and gives the file new bytes for each input: the
// loaders set every record they read afresh.
struct OneFileWorld {
  OneFileWorld(std::string name, std::string bytes, std::uint64_t listedSize);
  test::VirtualHost host;
  NoSerialPort serial;
  OneFileFiles files;
  test::TestShell shell{host};
  test::TestPrinter printer;
  Platform platform;
  Context ctx;
};

}  // namespace vtx::fuzz
