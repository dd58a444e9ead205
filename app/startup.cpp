/*
 * Runs the program from start-up to a confirmed quit. RunProgram resets the screen and link state,
 * loads the settings, finds the graphics adapter, shows the title and then stays in MainMenu. The
 * steps share the Context: the adapter stored by the probe decides whether the title is drawn as
 * graphics or printed as text.
 */
#include "app/startup.h"

#include <cctype>
#include <string>

#include "app/config_menu.h"
#include "core/config.h"
#include "core/context.h"
#include "core/error_handler.h"
#include "app/title_logo.h"
#include "data/files_menu.h"
#include "operate/alarm_keys.h"
#include "logger/logger_menu.h"
#include "operate/operate_menu.h"
#include "ui/background_screen.h"
#include "core/keys.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

struct ProbedMode {
  GraphicsMode Mode;
  GraphicsCard Card;
};

// The probe order: the last mode that can be set names the adapter.
constexpr ProbedMode kProbeOrder[] = {
    {GraphicsMode::Hercules, GraphicsCard::Hgc},
    {GraphicsMode::Cga, GraphicsCard::Cga},
    {GraphicsMode::Ega, GraphicsCard::Ega},
    {GraphicsMode::Vga, GraphicsCard::Vga},
};

void PrintTitleLines(Context& ctx) {
  for (const TitleLine& line : kTitleLines) PrintAt(ctx, Row(line.Row), Column(line.Col), line.Text);
}

// "Quit (Y/N)?": true when the key is y or Y.
bool AskToQuit(Context& ctx) {
  Column column(0);
  Row row(0);
  PromptBox(ctx, column, row, "Quit (Y/N)?", WarningColors);
  Key key = WaitKey(ctx);
  ErasePromptBox(ctx);
  return std::toupper(key.Char) == 'Y';
}

}  // namespace

void DetectGraphicsAdapter(Context& ctx) {
  // None stands when no probe succeeds, and the title then falls back to text.
  ctx.GraphicsAdapter = GraphicsCard::None;
  for (const ProbedMode& m : kProbeOrder) {
    ProbeScope probe(ctx);
    // Asked, not set: the probe spends no framebuffer on a mode the
    // program may never enter.
    Guarded(ctx, [&] { return ctx.graphics.CanSetMode(m.Mode) ? kNoError : kIllegalFunctionCall; });
    probe.End();
    // A later success overwrites an earlier one, so the table's order matters: if Cga and Ega pass
    // and Vga fails, Ega stays.
    if (!probe.Failed()) ctx.GraphicsAdapter = m.Card;
  }
  ctx.graphics.SetMode(GraphicsMode::Text);
}

void ShowTitleScreen(Context& ctx) {
  ClearScreen(ctx);
  if (ctx.GraphicsAdapter != GraphicsCard::None) {
    DrawTitleLogo(ctx.graphics, ctx.GraphicsAdapter);
  } else {
    PrintTitleLines(ctx);
  }
  // 66 waits of 0.12 add up to 7.92; a key ends the title at the next step.
  for (int step = 0; step < 66; ++step) {
    Delay(ctx, 0.12);
    if (ReadKeyNoWait(ctx)) break;
  }
  ctx.graphics.SetMode(GraphicsMode::Text);
}

void MainMenu(Context& ctx) {
  static constexpr MenuItem kItems[] = {
      {"Operate Instrument", OperateMenu}, {"Display Stored Data", FilesMenu}, {"Program/Read Data Logger", LoggerMenu},
      {"Configuration", ConfigMenu},       {"Exit Program", nullptr},  // and ESC: the quit question
  };
  const std::vector<std::string> labels = MenuLabels(kItems);
  bool quit = false;
  while (!quit) {
    Column column(0);
    // Set anew each round, so the menu starts from item 1 after an action or a declined quit.
    int current = 1;
    const MenuItem& item = ChosenItem(kItems, MenuSelect(ctx, column, Row(10), "Main", labels, current));
    // A null Action marks the exit item; only a yes to the question ends the loop.
    if (item.Action) {
      item.Action(ctx);
    } else {
      quit = AskToQuit(ctx);
    }
  }
  ClearScreen(ctx);
}

void RunProgram(Context& ctx) {
  ctx.screen = ScreenState{};
  ctx.link = LinkState{};
  InstallErrorHandler(ctx);
  LoadConfig(ctx);
  // Must come before the title, which reads GraphicsAdapter.
  DetectGraphicsAdapter(ctx);
  ShowTitleScreen(ctx);
  DrawBackgroundScreen(ctx);
  AttachAlarmKeys(ctx);
  MainMenu(ctx);
}

}  // namespace vtx
