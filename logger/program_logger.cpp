/*
 * Takes the user through programming the logger over the serial line. ProgramLogger opens the
 * port, asks for the firmware revision, sends the double-check setting where the firmware knows
 * it, and draws the screen. Interval, set-point, clock and memory clear then go out in that order,
 * the first two as soon as each is typed. Interval and set-point are confirmed by a separate
 * read-back command, clock and clear by their own echo. A mismatch is shown on the screen and the
 * sequence goes on.
 */
#include "logger/program_logger.h"

#include <optional>
#include <string>

#include "core/context.h"
#include "link/replies.h"
#include "link/serial_link.h"
#include "logger/logger_exchange.h"
#include "logger/program_commands.h"
#include "logger/program_layout.h"
#include "ui/background_screen.h"
#include "core/clock.h"
#include "ui/text_screen.h"
#include "ui/no_response_box.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

constexpr Row kIntervalRow{13};
constexpr Column kIntervalColumn{43};
constexpr Row kSetPointRow{19};

// Edits a field of width blanks at a position until ENTER or ESC; nullopt
// for ESC.
std::optional<std::string> EditUntilEnter(Context& ctx, Row row, Column column, int width) {
  std::string value(static_cast<std::size_t>(width), ' ');
  for (;;) {
    Locate(ctx, row, column);
    const EditedField edited = EditField(ctx, value);
    // The edited text is kept, so a key other than ENTER or ESC goes round again with what was
    // typed so far.
    value = edited.Text;
    if (edited.Key == ExitKey::Esc) return std::nullopt;
    if (edited.Key == ExitKey::Enter) return value;
  }
}

// Sends a command and reports whether the read-back after it is exactly the
// command.
bool SetAndReadBack(Context& ctx, const std::string& command, double wait, const std::string& readBack) {
  AskLogger(ctx, command, wait);
  // The reply to the setting itself is dropped; the read-back must repeat the whole command,
  // letter included, so "C15" counts as set only if "S" answers "C15".
  return AskLogger(ctx, readBack, logger_wait::ReadBack) == command;
}

// A refused clock or clear: its message for two seconds.
void Refused(Context& ctx, const std::string& message) {
  ErrorBeep(ctx);
  ShowMessage(ctx, message);
  Delay(ctx, 2);
}

void DrawProgramScreen(Context& ctx, const ProgramLayout& layout) {
  Column column(0);
  Row row(6);
  PromptBox(ctx, column, row, "Changing These Parameters Will Erase Stored Data!", 15, 5);
  ShowMessage(ctx, kEnterSymbol + "=Set Parameters | <ESC>=Abort");
  DrawWindow(ctx, Column(24), Row(12), 34, 3, WorkAreaColors.Fg, WorkAreaColors.Bg, "");
  DrawWindow(ctx, layout.SetPointBoxColumn, Row(18), layout.SetPointBoxWidth, 3, WorkAreaColors.Fg, WorkAreaColors.Bg,
             "");
  PrintAt(ctx, kIntervalRow, Column(26), "Sample Interval:    (0-60) min");
  PrintAt(ctx, kSetPointRow, layout.SetPointBoxColumn + 3,
          "Alarm Setpoint:      " + layout.RangeText + UnitsWithoutBlanks(layout.UnitsText));
  SetColors(ctx, ValueColors);
}

}  // namespace

void ProgramLogger(Context& ctx) {
  const ProgramLayout layout = ProgramLayoutFor(ctx.config.Instrument);
  if (!OpenInstrumentPort(ctx)) {
    ShowNoResponseBox(ctx);
    return;
  }
  const ColorPair saved = ctx.screen.CurrentColors;
  SetColors(ctx, WorkAreaColors);
  OpenExchangePort(ctx);

  const char revision = FirmwareRevision(AskLogger(ctx, "K", logger_wait::Revision));
  if (!SupportsDoubleCheck(revision)) {
    ErrorBeep(ctx);
    ShowAlert(ctx, "The Data Logger Firmware Does Not Support 'Double Check High Readings'");
    WaitForKey(ctx);
    RestoreTitleLine(ctx);
  } else {
    AskLogger(ctx, ctx.config.DoubleCheck ? "O1" : "O0", logger_wait::DoubleCheck);
  }

  DrawProgramScreen(ctx, layout);
  // ESC does not take back what was already sent: at the set-point field the interval command has
  // gone out, while the clock and clear commands have not.
  auto abort = [&] {
    CloseExchangePort(ctx);
    DrawBackgroundScreen(ctx);
  };

  const auto interval = EditUntilEnter(ctx, kIntervalRow, kIntervalColumn, 2);
  if (!interval) return abort();
  // The normalised digits are both sent and shown, not the typed text: 75 goes out as "C60" and
  // appears as 60.
  const std::string minutes = NormaliseInterval(*interval);
  const bool intervalSet = SetAndReadBack(ctx, "C" + minutes, logger_wait::Interval, "S");
  PrintAt(ctx, kIntervalRow, kIntervalColumn, minutes);
  PrintAt(ctx, kIntervalRow, Column(46), intervalSet ? "  SET     " : "  NOT Set ");

  const auto setPoint = EditUntilEnter(ctx, kSetPointRow, layout.SetPointBoxColumn + 19, 4);
  if (!setPoint) return abort();
  const bool setPointSet = SetAndReadBack(ctx, "D" + NormaliseSetPoint(*setPoint), logger_wait::SetPointSet, "T");
  PrintAt(ctx, kSetPointRow, layout.SetPointBoxColumn + 24,
          (setPointSet ? "     SET     " : "   NOT Set   ") + layout.StatusFiller);

  // The PC clock is read after both fields are done, so time spent typing does not make the
  // logger's clock late.
  const std::string clock = ClockCommand(ClockDateText(ctx), ClockTimeText(ctx));
  if (AskLogger(ctx, clock, logger_wait::Clock) != clock) Refused(ctx, "Logger Clock Not Set");
  if (AskLogger(ctx, "B", logger_wait::Clear) != "B") Refused(ctx, "Logger Memory Not Cleared");

  CloseExchangePort(ctx);
  WaitForKey(ctx);
  ErasePromptBox(ctx);
  EraseBox(ctx, Column(24), Row(12), 34, 3);
  EraseBox(ctx, layout.SetPointBoxColumn, Row(18), layout.SetPointBoxWidth, 3);
  ClearMessageLine(ctx);
  SetColors(ctx, saved);
}

}  // namespace vtx
