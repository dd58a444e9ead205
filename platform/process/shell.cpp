// The choice of the command interpreter.
#include "platform/process/shell.h"

namespace vtx {

std::string ShellProgram(const char* comspec, const char* shell) {
  if (comspec != nullptr && *comspec != '\0') return comspec;
  if (shell != nullptr && *shell != '\0') return shell;
  return "/bin/sh";
}

}  // namespace vtx
