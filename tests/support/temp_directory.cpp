/*
 * Ties a uniquely named directory to an object's lifetime: the constructor makes it under a base
 * chosen by medium and may enter it, the destructor goes back and deletes it.
 */
#include "tests/support/temp_directory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace vtx::test {

namespace {

bool UsableDirectory(const char* path) { return ::access(path, W_OK | X_OK) == 0; }

std::string BaseDirectory(TempDirectory::Medium medium) {
  if (medium == TempDirectory::Medium::Disk) return UsableDirectory("/var/tmp") ? "/var/tmp" : "/tmp";
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; a set one is not checked here, so a bad path surfaces as
  // mkdtemp's failure.
  if (base && *base) return base;
  return UsableDirectory("/dev/shm") ? "/dev/shm" : "/tmp";
}

}  // namespace

TempDirectory::TempDirectory(Enter enter, Medium medium) {
  std::string pattern = BaseDirectory(medium) + "/vtx-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
  if (enter == Enter::Yes) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Goes back before deleting, and with error codes, so that the destructor does not throw over a
  // failed cleanup.
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vtx::test
