// The command interpreter the user can leave the program for ("Use DOS
// Shell"). The service hands the terminal over in its normal mode, runs the
// interpreter interactively until the user ends it, and takes the terminal
// back; the program's screen and its data in memory are untouched by it.
#pragma once

#include <string>

#include "platform/error_numbers.h"

namespace vtx {

// How a visit to the command interpreter went.
struct ShellRun {
  std::string Program;  // what was run (or tried)
  bool Started = false;
  ErrorNumber Error;  // the system's error number when it did not start
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Leaves the full-screen terminal, shows banner at the top of the normal
  // screen, runs the interpreter and waits until it ends, then takes the
  // terminal back (at the size it has by then).
  virtual ShellRun Run(const std::string& banner) = 0;
};

// The interpreter to run: the one COMSPEC names, else SHELL, else /bin/sh.
// A setting that is empty counts as absent.
std::string ShellProgram(const char* comspec, const char* shell);

}  // namespace vtx
