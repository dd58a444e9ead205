// The automatic sampling run.
#pragma once

namespace vtx {

struct Context;

void AutoSampleRun(Context& ctx);
// The same run with its first data file numbered firstFileNumber (1-999)
// instead of 1; lets the halt at file 999 be reached without a long run.
void AutoSampleRun(Context& ctx, int firstFileNumber);

}  // namespace vtx
