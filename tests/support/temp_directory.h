// A fresh temporary directory for one test, removed with everything in it
// afterwards; by default also the current directory for its lifetime (the
// program works in the current directory).
#pragma once

#include <string>

namespace vtx::test {

class TempDirectory {
 public:
  enum class Enter { Yes, No };
  explicit TempDirectory(Enter enter = Enter::Yes);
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
