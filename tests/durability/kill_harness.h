// What the kill tests share: how many rounds they run (a short version in
// the ordinary suite, the soak's thousand when VTX_KILL_ROUNDS says so), a
// child process that runs one operation on the real disk and reports each
// save on a pipe until it is killed, and the checks every kill test makes
// of what a killed process left: hidden temporaries, ALARM.LOG lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vtx::test {

// The rounds of a kill test: VTX_KILL_ROUNDS when it is set, else
// shortVersion.
int KillRounds(int shortVersion);

struct ChildEnd {
  std::vector<std::string> Reports;  // the lines the child wrote, in order
  bool Killed = false;               // ended by SIGKILL
  bool Exited = false;               // ended by itself
  int ExitCode = 0;
};

// Runs body in a child process with dir as its current directory, handing
// it the write end of a pipe for its reports (one line per write, so a kill
// never leaves half a line), and waits for it to end, by itself or killed.
ChildEnd RunChild(const std::string& dir, const std::function<void(int reportFd)>& body);

// Writes one report line, whole, to fd; the child gives up if it cannot.
void Report(int fd, const std::string& line);

// The names in dir that begin with a full stop: what a save cut off by a
// kill leaves behind.
std::vector<std::string> HiddenNames(const std::string& dir);

// The file a hidden temporary ".NAME.<pid>.<n>" was to become: NAME.
std::string TemporaryTarget(const std::string& hidden);

// The next save of every name whose save a kill cut off in dir, made by a
// fresh process there: CONFIG.DAT is loaded and saved, a data file loaded
// and saved whole (one that never reached the disk is saved with the first
// record of the file of that name in reference, if one is given, else with
// one record). Returns whether there was a cut save; fills left with the
// hidden names still there afterwards.
bool SaveCutNamesAgain(const std::string& dir, const std::string& reference, std::vector<std::string>& left);

// The lines of an ALARM.LOG and whether every one of them is whole: ended
// by CR LF, with no fragment after the last.
struct LogLines {
  std::vector<std::string> Lines;
  bool Whole = true;
};
LogLines ReadLogLines(const std::string& path);

}  // namespace vtx::test
