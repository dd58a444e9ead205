#include "app/startup.h"

#include <cctype>
#include <string>

#include "app/config_menu.h"
#include "core/config.h"
#include "core/context.h"
#include "core/error_handler.h"
#include "app/title_logo.h"
#include "data/files_menu.h"
#include "link/alarm_keys.h"
#include "logger/logger_menu.h"
#include "operate/operate_menu.h"
#include "ui/background_screen.h"
#include "ui/keys.h"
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
  for (const TitleLine& line : kTitleLines) PrintAt(ctx, line.Row, line.Col, line.Text);
}

}  // namespace

void DetectGraphicsAdapter(Context& ctx) {
  ctx.GraphicsAdapter = GraphicsCard::None;
  for (const ProbedMode& m : kProbeOrder) {
    ProbeScope probe(ctx);
    Guarded(ctx, [&] { return ctx.graphics.SetMode(m.Mode) ? 0 : kIllegalFunctionCall; });
    probe.End();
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
  for (int step = 0; step < 66; ++step) {
    Delay(ctx, 0.12);
    if (ReadKeyNoWait(ctx)) break;
  }
  ctx.graphics.SetMode(GraphicsMode::Text);
}

void MainMenu(Context& ctx) {
  const std::vector<std::string> items = {"Operate Instrument", "Display Stored Data",
                                          "Program/Read Data Logger", "Configuration",
                                          "Exit Program"};
  bool quit = false;
  while (!quit) {
    int column = 0, current = 1;
    switch (MenuSelect(ctx, column, 10, "Main", items, current)) {
      case 1: OperateMenu(ctx); break;
      case 2: FilesMenu(ctx); break;
      case 3: LoggerMenu(ctx); break;
      case 4: ConfigMenu(ctx); break;
      default: {
        int boxColumn = 0, boxRow = 0;
        PromptBox(ctx, boxColumn, boxRow, "Quit (Y/N)?", WarningColors);
        Key key = WaitKey(ctx);
        if (std::toupper(key.Char) == 'Y') quit = true;
        ErasePromptBox(ctx);
        break;
      }
    }
  }
  ClearScreen(ctx);
}

void RunProgram(Context& ctx) {
  ctx.screen = ScreenState{};
  ctx.link = LinkState{};
  ctx.error = ErrorState{};
  LoadConfig(ctx);
  DetectGraphicsAdapter(ctx);
  ShowTitleScreen(ctx);
  DrawBackgroundScreen(ctx);
  AttachAlarmKeys(ctx);
  MainMenu(ctx);
}

}  // namespace vtx
