// What a write past the file-size limit (ulimit -f) does to the program:
// the write fails with EFBIG and its writer reports it as any failed write,
// and a file put in place whole takes its temporary away again. The signal
// that would end the program at once, leaving the temporary behind, is
// ignored. Only a program that starts no others sets this (it is inherited).
#pragma once

namespace vtx {

void IgnoreFileSizeLimitSignal();

}  // namespace vtx
