#include "operate/auto_sample.h"

namespace vtx {

void AutoSampleRun(Context&) {}

}  // namespace vtx
