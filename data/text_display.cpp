// The table display: the summary interval question, then the "Instrument
// Data" box with the paged table until ESC. P hands the table to the text
// printing, F writes it to the .PRN file of the current data file.
#include "data/text_display.h"

#include <optional>
#include <string>

#include "core/context.h"
#include "data/data_file.h"
#include "records/summaries.h"
#include "data/table_pager.h"
#include "print/print_text.h"
#include "ui/background_screen.h"
#include "ui/screen_loop.h"
#include "core/keys.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {


// The box of the table, and of the interval question before it.
constexpr BoxArea kTableBox{Column(4), Row(3), 76, 15};
constexpr BoxArea kQuestionBox{Column(23), Row(10), 35, 3};

const std::string kTableKeyHelp =
    std::string("\x18\x19") + ", PAGEUP/DWN | P=Print Data | F=Print to Disk | <ESC>=Exit";

// The summary interval in minutes, or nothing after ESC.
std::optional<int> AskSummaryInterval(Context& ctx) {
  DrawWindow(ctx, kQuestionBox.Column, kQuestionBox.Row, kQuestionBox.Width, kQuestionBox.Height, WorkAreaColors, "");
  ShowMessage(ctx, kEnterSymbol + "= Continue | <ESC> = Quit Display");
  SetColors(ctx, WorkAreaColors);
  PrintAt(ctx, Row(11), Column(25), "Summary Interval (0-60) min: ");
  std::string typed = "  ";
  for (;;) {
    Locate(ctx, Row(11), Column(54));
    const EditedField edited = EditField(ctx, typed);
    typed = edited.Text;
    if (edited.Key == ExitKey::Enter) break;
    if (edited.Key == ExitKey::Esc) return std::nullopt;
  }
  EraseBox(ctx, kQuestionBox.Column, kQuestionBox.Row, kQuestionBox.Width, kQuestionBox.Height);
  return SummaryIntervalFrom(typed);
}

// The whole text of the .PRN file: the heading and every table line, each
// ended by carriage return and line feed.
std::string TableText(const DataSet& set, const SummaryTable& table, const std::string& heading) {
  std::string text = heading + "\r\n";
  for (int n = 1; n <= set.Count; ++n) text += FormatDataLine(n, set, table) + "\r\n";
  return text;
}

void ShowFailure(Context& ctx, const std::string& alert) {
  ShowAlert(ctx, alert);
  SleepOrKey(ctx, 2);
  RestoreTitleLine(ctx);
}

// Writes the table to the .PRN file, replaced whole or not at all, as the
// data files are. Returns false when a message was shown.
bool PrintToDisk(Context& ctx, const std::string& fileName, const std::string& text) {
  const std::string name = PrnFileName(fileName);
  if (!CheckFileName(ctx, name)) return false;
  // A table that did not reach the disk is said so, as for a data file;
  // the old .PRN file, if any, stays as it was.
  ReplaceResult written = ctx.platform.files.ReplaceWhole(name, text);
  if (!written.Error) return true;
  ShowFailure(ctx, (written.Step == ReplaceStep::Create ? "Error Creating File: " : "Error Writing File: ") + name);
  return false;
}

}  // namespace

void ShowDataText(Context& ctx, const DataSet& set, const std::string& fileName) {
  ColorKeeper colors(ctx);
  std::optional<int> interval = AskSummaryInterval(ctx);
  if (!interval) {
    DrawBackgroundScreen(ctx);
    SetColors(ctx, WorkAreaColors);
    colors.Release();
    return;
  }

  ShowMessage(ctx, kTableKeyHelp);
  DrawWindow(ctx, kTableBox.Column, kTableBox.Row, kTableBox.Width, kTableBox.Height, WorkAreaColors,
             "Instrument Data");
  SetColors(ctx, WorkAreaColors);
  const std::string heading = TableHeaderLine(ctx.config.Instrument);
  PrintAt(ctx, Row(4), Column(5), heading);
  PrintAt(ctx, Row(5), Column(21), "Parsing Data for Display - Please Wait");
  ctx.pump.Render();
  const SummaryTable table = ComputeSummaries(set, set.Count, *interval);
  const auto line = [&](int n) { return FormatDataLine(n, set, table); };

  TablePager pager(line, set.Count, "Sample");
  RunScreenLoop(
      ctx, [&] { pager.Draw(ctx); },
      [&](const Key& key) {
        if (pager.HandleKey(key)) return KeyResult::Redraw;
        if (key.IsExtended()) return KeyResult::Ignored;
        switch (key.Char) {
          case ascii::Esc: return KeyResult::Leave;
          case 'P':
          case 'p':
            PrintText(ctx, set.Count, line, heading, fileName);
            ShowMessage(ctx, kTableKeyHelp);
            return KeyResult::Redraw;
          case 'F':
          case 'f':
            if (!PrintToDisk(ctx, fileName, TableText(set, table, heading))) ShowMessage(ctx, kTableKeyHelp);
            return KeyResult::Redraw;
          default: return KeyResult::Ignored;
        }
      });

  EraseBox(ctx, kTableBox.Column, kTableBox.Row, kTableBox.Width, kTableBox.Height);
  ClearMessageLine(ctx);
}

}  // namespace vtx
