// Program start-up, the title screen and the main menu.
#pragma once

namespace vtx {

struct Context;

// Start-up in its order, then the main menu until a confirmed quit.
void RunProgram(Context& ctx);

void DetectGraphicsAdapter(Context& ctx);
void ShowTitleScreen(Context& ctx);
void MainMenu(Context& ctx);

}  // namespace vtx
