#pragma once
namespace vtx {
struct Context;
// The Files menu of "Display Stored Data".
void FilesMenu(Context& ctx);
}  // namespace vtx
