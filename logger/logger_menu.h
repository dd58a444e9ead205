#pragma once
namespace vtx {
struct Context;
// The "Data Logger Menu" of "Program/Read Data Logger".
void LoggerMenu(Context& ctx);
}  // namespace vtx
