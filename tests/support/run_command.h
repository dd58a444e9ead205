// Runs a shell command line for a test and gives back what it printed
// (standard output and error together, or standard output alone) and its
// exit status.
#pragma once

#include <string>

namespace vtx::test {

struct CommandResult {
  int Status = -1;  // the exit status, -1 when it did not exit normally
  std::string Output;
};

// stdout and stderr of `sh -c command` together.
CommandResult RunCommand(const std::string& command);
// The same with stderr left out of Output.
CommandResult RunCommandStdout(const std::string& command);

// The text quoted for the shell.
std::string ShellQuote(const std::string& text);

// The Debian package of the build in buildDir, made by cpack in folder
// (its staging too, so nothing lands in the build): the .deb's path, ""
// when none was made (built holds what cpack said).
std::string BuildDebianPackage(const std::string& buildDir, const std::string& folder, CommandResult& built);

}  // namespace vtx::test
