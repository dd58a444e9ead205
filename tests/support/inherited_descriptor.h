// A descriptor the program inherited without close-on-exec, as from
// `vtx 5>x`, and what a command it starts finds open: a command that must
// see only its standard input, output and error lists its descriptors with
// ListDescriptorsCommand and the test reads them back.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/world.h"

namespace vtx::test {

// Descriptor 5 (or the first free one above it) open on the file "x" of the
// current directory, inherited by whatever is started while it lives.
class InheritedDescriptor {
 public:
  InheritedDescriptor() {
    const int fd = ::open("x", O_WRONLY | O_CREAT, 0600);
    fd_ = fcntl(5, F_GETFD) < 0 ? dup2(fd, 5) : fcntl(fd, F_DUPFD, 5);
    ::close(fd);
  }
  ~InheritedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  InheritedDescriptor(const InheritedDescriptor&) = delete;
  InheritedDescriptor& operator=(const InheritedDescriptor&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The command's own descriptors, written to the file "fds".
inline constexpr const char* kListDescriptorsCommand = "ls -l /proc/self/fd > fds";

// The descriptors listed in the file, less the one the listing read its
// directory through.
inline std::set<int> ListedDescriptors(const std::string& file = "fds") {
  std::set<int> fds;
  std::istringstream lines(ReadFileBytes(file));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string target = line.substr(arrow + 4);
    if (target.rfind("/proc/", 0) == 0 && target.size() > 3 && target.substr(target.size() - 3) == "/fd") continue;
    const std::size_t start = line.rfind(' ', arrow - 1);
    fds.insert(std::stoi(line.substr(start + 1, arrow - start - 1)));
  }
  return fds;
}

}  // namespace vtx::test
