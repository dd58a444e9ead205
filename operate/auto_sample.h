// The automatic sampling run.
#pragma once

namespace vtx {

struct Context;

void AutoSampleRun(Context& ctx);

}  // namespace vtx
