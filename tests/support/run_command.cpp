/*
 * Runs command lines through popen, reads their output to its end and then collects the exit
 * status.
 */
#include "tests/support/run_command.h"

#include <filesystem>

#include <sys/wait.h>

#include <cstdio>

namespace vtx::test {

namespace {

CommandResult Capture(const std::string& line) {
  CommandResult r;
  FILE* p = popen(line.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.Output.append(buf, n);
  const int rc = pclose(p);
  // Only a normal exit has a status: "exit 3" gives 3, while death by a signal gives -1.
  r.Status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

}  // namespace

// The parentheses apply the redirection to the whole line; in "a && b 2>&1" it would cover b
// alone.
CommandResult RunCommand(const std::string& command) { return Capture("(" + command + ") 2>&1"); }

CommandResult RunCommandStdout(const std::string& command) { return Capture(command); }

std::string ShellQuote(const std::string& text) {
  std::string q = "'";
  // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped one and
  // reopens: it's becomes 'it'\''s'.
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string BuildDebianPackage(const std::string& buildDir, const std::string& folder, CommandResult& built) {
  built =
      RunCommand("cpack -G DEB -B " + ShellQuote(folder) + " --config " + ShellQuote(buildDir + "/CPackConfig.cmake"));
  if (built.Status != 0) return {};
  // Returns the first .deb found, so folder should hold none from before.
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".deb") return e.path().string();
  return {};
}

}  // namespace vtx::test
