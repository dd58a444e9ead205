#include "operate/operate_menu.h"

#include <cctype>
#include <optional>

#include "core/context.h"
#include "link/replies.h"
#include "link/serial_link.h"
#include "records/value_field.h"
#include "operate/auto_sample.h"
#include "operate/instrument_commands.h"
#include "operate/live_out.h"
#include "operate/survey.h"
#include "core/clock.h"
#include "core/keys.h"
#include "ui/no_response_box.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"

namespace vtx {

namespace {}  // namespace

void OperateMenu(Context& ctx) {
  static constexpr MenuItem kItems[] = {
      {"Start Auto Sample", [](Context& c) { AutoSampleRun(c); }},
      {"Take One Sample", TakeOneSample},
      {"Previous Menu", nullptr},
  };
  const std::vector<std::string> labels = MenuLabels(kItems);
  OpenExchangePort(ctx);
  ctx.pump.EnableKey(scan::F6, true);
  for (;;) {
    Column column(0);
    int current = 1;
    const MenuItem& item = ChosenItem(kItems, MenuSelect(ctx, column, Row(10), "Operate Menu", labels, current));
    // Every choice gives up the menu's port and F6: the activities open the
    // port themselves, and F6 stays off for the rest of this visit.
    CloseExchangePort(ctx);
    ctx.pump.EnableKey(scan::F6, false);
    if (!item.Action) return;
    item.Action(ctx);
  }
}

void TakeOneSample(Context& ctx) {
  ColorKeeper colors(ctx);
  SetColors(ctx, ValueColors);
  Column column(31);
  Row row(10);
  PromptBox(ctx, column, row, "   Data      Time  |" + std::string(18, ' '), WorkAreaColors);
  if (!OpenInstrumentPort(ctx)) {
    ShowNoResponseBox(ctx);
    colors.Release();  // the box left the bare background and its colours
    return;
  }
  OpenExchangePort(ctx);
  ShowMessage(ctx, "Polling Instrument - Please Wait");
  SendCommand(ctx, Command::UnitsQuery);
  Delay(ctx, 0.17);
  std::string field;
  if (ReceivedText(ctx).find(',') != std::string::npos) {
    std::string units = UnitsFromReply(ReceivedText(ctx));
    SendCommand(ctx, Command::ReadingRequest);
    const Reply reply = AwaitReply(ctx, ReplyShape::WithComma, 35, true);
    switch (reply.End) {
      case ReplyEnd::Received: field = reply.Text.substr(0, 4); break;
      case ReplyEnd::Halted: ShowUserHalted(ctx); break;
      case ReplyEnd::TimedOut:
      case ReplyEnd::Abandoned:  // no abandon test is given
        ErrorBeep(ctx);
        ShowMessage(ctx, "Timeout waiting for Data");
        SleepOrKey(ctx, 2);
        break;
    }
    CloseExchangePort(ctx);
    std::string line = "     No Sample    ";
    std::optional<Reading> reading;
    std::optional<GpsPosition> position;
    if (!field.empty()) {
      // The clock is read once: the time shown is the sample's own.
      const ClockReading now = ReadClock(ctx);
      reading = Reading{DecodeValueField(field), now.Date, now.Time};
      // And the position once, as the reading is shown: the one the
      // message line shows is the one stored.
      position = CurrentPosition(ctx);
      SendLiveSample(ctx, *reading, units);
      line = field + units + " " + FormatTime(now.Time);
    }
    PrintAt(ctx, Row(12), Column(33), line);
    if (reading && ctx.survey.On()) {
      // The question takes the place of the key press, and erases the box.
      AskSurveyPoint(ctx, *reading, units, position);
      return;
    }
  } else {
    CloseExchangePort(ctx);
    PrintAt(ctx, Row(12), Column(33), "     No Sample    ");
  }
  WaitForKey(ctx);
  ErasePromptBox(ctx);
}

}  // namespace vtx
