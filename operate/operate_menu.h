// The Operate menu and the single sample.
#pragma once

namespace vtx {

struct Context;

// "Start Auto Sample", "Take One Sample", "Previous Menu".
void OperateMenu(Context& ctx);
// Asks the instrument for its units and one reading and shows them.
void TakeOneSample(Context& ctx);

}  // namespace vtx
