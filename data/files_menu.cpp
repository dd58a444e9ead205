// The Files menu: its data set and current file, the current-file box, the
// highlight rules, loading through the chooser, and the visit to the
// command shell.
#include "data/files_menu.h"

#include <vector>

#include "core/context.h"
#include "data/alarm_log_viewer.h"
#include "data/data_file.h"
#include "data/file_chooser.h"
#include "data/graph_display.h"
#include "data/text_display.h"
#include "platform/error_numbers.h"
#include "platform/process/shell.h"
#include "ui/background_screen.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

enum FilesItem { LoadFile = 1, TextMode, GraphMode, AlarmLog, CommandShell, PreviousMenu };

const std::vector<std::string>& ItemLabels() {
  static const std::vector<std::string> labels = {"Load File to Memory", "Display Text Mode", "Display Graph Mode",
                                                  "View Alarm Log",      "Use DOS Shell",     "Previous Menu"};
  return labels;
}

constexpr Row kMenuRow{9};
// The current-file box: column 60, row 20, 17 by 3.
constexpr BoxArea kCurrentFileBox{Column(60), Row(20), 17, 3};
constexpr std::size_t kNameWidth = 12;

constexpr const char* kShellBanner = "Type EXIT to return to VTX";

void DrawCurrentFileBox(Context& ctx, const std::string& name) {
  SetColors(ctx, WorkAreaColors);
  DrawWindow(ctx, kCurrentFileBox, WorkAreaColors, "");
  std::string shown = name.substr(0, kNameWidth);
  shown.resize(kNameWidth, ' ');
  PrintAt(ctx, kCurrentFileBox.Row + 1, kCurrentFileBox.Column + 2, shown);
  PrintAt(ctx, kCurrentFileBox.Row + 2, kCurrentFileBox.Column + 4, " filename ");
}

// The data in memory and its name change together: a name the file-name
// test refuses leaves both as they were, so the displays never show the
// old data under a new name.
void LoadChosenFile(Context& ctx, const std::string& name, DataSet& set, std::string& currentFileName) {
  if (!CheckFileName(ctx, name)) return;
  ReadDataFile(ctx, name, set);
  currentFileName = name;
}

std::string ShellFailureReason(ErrorNumber errorNumber) {
  switch (errorNumber.Value()) {
    case kFileNotFound.Value(): return "File Not Found";
    case kPathNotFound.Value(): return "Path Not Found";
    case kPermissionDenied.Value(): return "Permission Denied";
    default: return "It Could Not Be Run";
  }
}

void ShowShellFailure(Context& ctx, const ShellRun& run) {
  constexpr std::size_t kMaxShown = 60;  // the box stays on the screen
  std::string program = run.Program.size() > kMaxShown ? run.Program.substr(0, kMaxShown) : run.Program;
  // The box separates its lines at "|"; a name holding one stays one line.
  for (char& c : program)
    if (c == '|') c = '!';
  Column column(0);
  Row row(0);
  PromptBox(ctx, column, row, "Cannot Start the Command Shell|" + program + "|" + ShellFailureReason(run.Error),
            WarningColors);
  WaitForKey(ctx);
  ErasePromptBox(ctx);
}

// The user leaves for the command interpreter and comes back to the menu;
// the data in memory is not touched.
void UseCommandShell(Context& ctx) {
  SetColors(ctx, ShellScreenColors);
  ClearScreen(ctx);
  PrintAt(ctx, Row(1), Column(1), kShellBanner);
  Locate(ctx, Row(2), Column(1));
  ctx.pump.Render();
  const ShellRun run = ctx.platform.shell.Run(kShellBanner);
  DrawBackgroundScreen(ctx);
  SetColors(ctx, WorkAreaColors);
  if (!run.Started) ShowShellFailure(ctx, run);
}

}  // namespace

StoredDataScreens ProgramScreens() {
  return {ShowDataText, ShowDataGraph, [](Context& c) { ViewAlarmLog(c); }};
}

void FilesMenu(Context& ctx) { FilesMenu(ctx, ProgramScreens()); }

void FilesMenu(Context& ctx, const StoredDataScreens& screens) {
  ColorKeeper colors(ctx);
  SetColors(ctx, WorkAreaColors);
  DataSet set(FilesMenuCapacity);
  std::string currentFileName;
  int highlighted = LoadFile;

  for (bool open = true; open;) {
    if (!currentFileName.empty()) DrawCurrentFileBox(ctx, currentFileName);
    Column column(0);
    const int choice = MenuSelect(ctx, column, kMenuRow, "Files Menu", ItemLabels(), highlighted);
    switch (choice) {
      case LoadFile: {
        const std::string name = ChooseFile(ctx, Column(23), Row(5), 15, "");
        if (name.empty()) {
          highlighted = LoadFile;
          break;
        }
        LoadChosenFile(ctx, name, set, currentFileName);
        highlighted = GraphMode;  // whether or not the load succeeded
        break;
      }
      case TextMode:
      case GraphMode:
        if (set.Count == 0) {
          highlighted = LoadFile;
          break;
        }
        (choice == TextMode ? screens.ShowText : screens.ShowGraph)(ctx, set, currentFileName);
        break;
      case AlarmLog: screens.ViewLog(ctx); break;
      case CommandShell: UseCommandShell(ctx); break;
      default: open = false; break;  // "Previous Menu" and ESC
    }
  }
  EraseBox(ctx, kCurrentFileBox);
}

}  // namespace vtx
