// A fresh temporary directory for one test, removed with everything in it
// afterwards; by default also the current directory for its lifetime (the
// program works in the current directory). By default it lies in memory
// where the machine has a tmpfs (the scenario tests save thousands of files);
// the durability tests ask for one on disk.
#pragma once

#include <string>

namespace vtx::test {

class TempDirectory {
 public:
  enum class Enter { Yes, No };
  // Fast: TMPDIR when set, else /dev/shm when usable, else /tmp. Disk:
  // /var/tmp, else /tmp.
  enum class Medium { Fast, Disk };
  explicit TempDirectory(Enter enter = Enter::Yes, Medium medium = Medium::Fast);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string previous_;  // empty when the directory was not entered
};

}  // namespace vtx::test
