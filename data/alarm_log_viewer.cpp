// The alarm log viewer: reading ALARM.LOG by its line rules, the box, the
// position line and the paging keys on the list view in its pager mode.
#include "data/alarm_log_viewer.h"

#include "core/context.h"
#include "core/error_handler.h"
#include "data/table_pager.h"
#include "ui/screen_loop.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "platform/files/file_primitives.h"

namespace vtx {

namespace {

constexpr BoxArea kLogBox{Column(4), Row(3), 76, 15};
// What one read of the log moves: the newest 880 lines of the system's own
// 60-character lines fit in one block.
constexpr std::size_t kReadBlockBytes = 64 * 1024;

// Arrows ", PAGEUP/DWN | P=Print Data | <ESC>=Exit".
std::string ViewerHint() { return std::string("\x18\x19") + ", PAGEUP/DWN | P=Print Data | <ESC>=Exit"; }

}  // namespace

void ViewAlarmLog(Context& ctx) { ViewAlarmLog(ctx, PrintText); }

void ViewAlarmLog(Context& ctx, const TextPrinter& print) {
  ColorKeeper colors(ctx);
  ShowMessage(ctx, "Loading ALARM.LOG");
  Files& files = ctx.platform.files;
  // The log found is the log read, whatever the case of its name.
  const std::string logName = FindFileName(files, AlarmLogName);
  if (logName.empty()) {
    Column column(0);
    Row row(0);
    PromptBox(ctx, column, row, "Alarm Log File Not Present", WarningColors);
    WaitForKey(ctx);
    ErasePromptBox(ctx);
    return;
  }
  // Only the log's end is read, a block at a time, until the newest lines
  // the viewer holds are found: a log of any size opens at once. A log that
  // is there but cannot be read goes to the error handler, as every failing
  // file step does.
  std::vector<std::string> lines;
  Guarded(ctx, [&] {
    AlarmLogTail tail;
    const ErrorNumber err = files.ReadBackwards(logName, kReadBlockBytes,
                                                [&tail](std::string_view block) { return tail.TakeEarlier(block); });
    lines = !err ? tail.Finish() : std::vector<std::string>{};
    return err;
  });
  const int count = static_cast<int>(lines.size());
  ClearMessageLine(ctx);

  ShowMessage(ctx, ViewerHint());
  SetColors(ctx, WorkAreaColors);
  DrawWindow(ctx, kLogBox, WorkAreaColors, "Alarm Log");
  const PrintLine line = [&lines](int n) { return lines[static_cast<std::size_t>(n - 1)]; };
  TablePager pager(line, count, "Alarm Event");
  RunScreenLoop(
      ctx, [&] { pager.Draw(ctx); },
      [&](const Key& key) {
        if (pager.HandleKey(key)) return KeyResult::Redraw;
        if (key == Key::Ascii('P') || key == Key::Ascii('p')) {
          print(ctx, count, line, "", AlarmLogName);
          ShowMessage(ctx, ViewerHint());
          return KeyResult::Redraw;
        }
        if (key == Key::Ascii(ascii::Esc)) return KeyResult::Leave;
        return KeyResult::Ignored;
      });
  EraseBox(ctx, kLogBox);
  ClearMessageLine(ctx);
}

}  // namespace vtx
