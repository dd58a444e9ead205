// A shell command run away from the terminal: in a session of its own (no
// controlling terminal, so it can neither write over the screen nor stop
// the program by reading the keyboard), its output and errors thrown away,
// every signal at its default, and none of the program's own descriptors
// (the serial port, a broker's socket) handed to it. The print command and
// the alarm command are started this way.
#pragma once

#include <sys/types.h>

#include <string>

namespace vtx {

// Runs `/bin/sh -c command` with input on its standard input (-1: from
// /dev/null) and envp as its environment. The child's pid, or -1 with the
// spawn's error number in error.
pid_t SpawnSessionCommand(const std::string& command, int input, char* const envp[], int& error);

}  // namespace vtx
