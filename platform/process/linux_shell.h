// The command interpreter on Linux: the program named by COMSPEC, else
// SHELL, else /bin/sh, started with no arguments on the program's own
// terminal in its normal mode. The full-screen display is suspended around
// it and resumed afterwards.
#pragma once

#include <unistd.h>

#include "platform/platform.h"
#include "platform/process/shell.h"

namespace vtx {

class LinuxShell : public Shell {
 public:
  explicit LinuxShell(Display& display, int terminalFd = STDOUT_FILENO) : display_(display), terminalFd_(terminalFd) {}
  ShellRun Run(const std::string& banner) override;

 private:
  Display& display_;
  int terminalFd_;
};

}  // namespace vtx
