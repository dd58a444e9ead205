// Programming the data logger for a new recording: the firmware revision,
// double checking of high readings as configured, the sample interval and
// the alarm set-point as typed, the clock from the PC clock and the memory
// clear, each confirmed by the logger's exact answer.
#pragma once

namespace vtx {

struct Context;

void ProgramLogger(Context& ctx);

}  // namespace vtx
