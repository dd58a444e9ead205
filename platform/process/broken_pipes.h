// What a write to a pipe or socket whose reader has gone does to the
// program: nothing. The write fails with EPIPE and its writer reports it as
// any failed write; the signal that would end the program at once, with the
// terminal left raw, is ignored from start-up on. The programs the platform
// starts (the command shell, a print command) get it back at its default.
#pragma once

namespace vtx {

void IgnoreBrokenPipes();

}  // namespace vtx
