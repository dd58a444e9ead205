#pragma once
namespace vtx {
struct Context;
// The Operate menu: the automatic sampling run or a single sample.
void OperateMenu(Context& ctx);
}  // namespace vtx
