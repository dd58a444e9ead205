// The automatic sampling run: its four questions, the schedule of its
// readings, and what becomes of each reading (the data file, the alarm check,
// the summary and the live graph).
#include "operate/auto_sample.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/context.h"
#include "ui/background_screen.h"
#include "data/data_file.h"
#include "data/file_name_entry.h"
#include "link/replies.h"
#include "link/serial_link.h"
#include "operate/alarm_check.h"
#include "operate/instrument_commands.h"
#include "operate/live_graph.h"
#include "operate/live_out.h"
#include "operate/run_state.h"
#include "operate/survey.h"
#include "print/graph_picture.h"
#include "core/clock.h"
#include "core/keys.h"
#include "ui/no_graphics_box.h"
#include "ui/no_response_box.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"
#include "util/number_format.h"

namespace vtx {

namespace {

const char kBlock = static_cast<char>(254);


std::string FileNameFor(const std::string& base, int number) {
  std::string digits = "00" + std::to_string(number);
  return base + "." + digits.substr(digits.size() - 3);
}

// The whole minutes typed into a field: the absolute value, rounded.
int TypedMinutes(const std::string& text) { return static_cast<int>(RoundHalfEven(std::fabs(ParseNumber(text)))); }

// ESC stops the run: the halt flag, a beep, the message and a pause.
bool HaltedByEsc(Context& ctx, RunState& run) {
  auto key = ReadKeyNoWait(ctx);
  if (!key || key->Char != ascii::Esc || key->IsExtended()) return false;
  run.Halt = true;
  ShowUserHalted(ctx);
  return true;
}

// Asks the four questions; false when one was cancelled.
bool AskRunSettings(Context& ctx, RunSettings& s) {
  Row row(0);
  std::optional<std::string> answer = InputBox(ctx, row, "  ", "Enter Sample Interval (1-60) Min.:");
  if (!answer) return false;
  s.SampleInterval = TypedMinutes(*answer);
  row = Row(0);
  answer = InputBox(ctx, row, "  ", "Enter Summary Interval (0-60) min.:");
  if (!answer) return false;
  s.SummaryInterval = TypedMinutes(*answer);
  row = Row(0);
  answer = InputBox(ctx, row, "    ", "Enter Display Period (Hour,Day,Week):");
  if (!answer) return false;
  TrimText(*answer);
  for (char& c : *answer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  s.Period = DisplayPeriodNamed(*answer).value_or(DisplayPeriod::Hour);
  s.UnitsText = UnitsTextFor(ctx.config.Instrument);
  row = Row(0);
  answer =
      InputBox(ctx, row, "     ",
               "Enter Alarm level " + AlarmRangeTextFor(ctx.config.Instrument) + UnitsWithoutBlanks(s.UnitsText) + ":");
  if (!answer) return false;
  s.AlarmLevel = std::fabs(static_cast<float>(ParseNumber(*answer)));

  if (s.SampleInterval == 0) s.SampleInterval = 15;
  if (s.SampleInterval > 60) s.SampleInterval = 60;
  if (s.SummaryInterval > 60) s.SummaryInterval = 60;
  s.AlarmChecking = s.AlarmLevel != 0;
  if (s.AlarmLevel > 50) s.AlarmLevel = 50;
  return true;
}

// Waits until the next reading is due; false when ESC halted the run.
bool WaitUntilDue(Context& ctx, const RunSettings& s, RunState& run) {
  for (;;) {
    bool due;
    if (run.Count() == 0) {
      const int clockMinute = ReadClock(ctx).Time.Minute;
      const int minute = clockMinute == 0 ? 60 : clockMinute;
      due = minute % s.SampleInterval == 0;
    } else {
      float elapsed = static_cast<float>(TimerSeconds(ctx)) - run.NominalTime;
      if (elapsed < 0) elapsed += 86400;
      due = elapsed > s.SampleInterval * 60;
    }
    if (due) {
      if (run.Count() == 0) {
        run.NominalTime = static_cast<float>(TimerSeconds(ctx));
      } else {
        run.NominalTime += static_cast<float>(s.SampleInterval * 60);
        if (run.NominalTime > 86400) run.NominalTime -= 86400;
      }
      return true;
    }
    if (HaltedByEsc(ctx, run)) return false;
    Delay(ctx, 1);
  }
}

// A reading as it is taken: the field decoded once, the PC clock read once.
Reading TakeReading(Context& ctx, std::string_view field) {
  const ClockReading now = ReadClock(ctx);
  return {DecodeValueField(field), now.Date, now.Time};
}

// Polls and waits for the reply; the reading, or the time-out's "/DNR" once a
// reading is stored; nullopt when the run is to halt without a new reading.
// An alarm key's command sent once the request is on its way (F5 while the
// run waits for its reading) empties the receive buffer and with it the
// request's echo or its reply: the reading is asked for again at once, so
// the interval still gets the instrument's reading, not a time-out.
std::optional<Reading> PollReading(Context& ctx, RunState& run) {
  Reply reply;
  do {
    SendCommand(ctx, Command::PrePoll);
    Delay(ctx, 1);
    const std::int64_t keyCommands = ctx.AlarmKeyCommands;
    SendCommand(ctx, Command::ReadingRequest);
    reply = AwaitReply(ctx, ReplyShape::FiveCharacters, 40, true, [&] { return ctx.AlarmKeyCommands != keyCommands; });
  } while (reply.End == ReplyEnd::Abandoned);
  switch (reply.End) {
    case ReplyEnd::Received: return TakeReading(ctx, std::string_view(reply.Text).substr(0, 4));
    case ReplyEnd::Halted:
      run.Halt = true;
      ShowUserHalted(ctx);
      return std::nullopt;
    case ReplyEnd::TimedOut:
    case ReplyEnd::Abandoned: break;
  }
  ErrorBeep(ctx);
  if (run.Count() == 0) {
    ShowMessage(ctx, "Data Not Received");
    run.Halt = true;
    return std::nullopt;
  }
  return TakeReading(ctx, "/DNR");
}

// Whether the reading that is to be record `number` of the current file
// starts a new file instead.
bool StartsNewFile(const RunSettings& s, int number, const ClockTime& t, int dayOffset) {
  const float interval = static_cast<float>(s.SampleInterval);
  if (number == SampleRunCapacity + 1) return true;
  if (number <= 1) return false;
  switch (s.Period) {
    case DisplayPeriod::Hour: return t.Minute < s.SampleInterval;
    case DisplayPeriod::Day: return t.Hour + t.Minute / 60.0f < interval / 60;
    case DisplayPeriod::Week: return dayOffset + t.Hour / 24.0f + t.Minute / 1440.0f < interval / 1440;
    case DisplayPeriod::Survey: return false;
  }
  return false;
}

// Record `number` of the data set becomes the reading, and the set ends there.
void StoreReading(RunState& run, int number, const Reading& reading) {
  run.Data.Records[static_cast<size_t>(number)] = RecordOf(reading);
  run.Data.Count = number;
}

std::string HeaderText(const std::string& fileName, const std::string& dateText, const std::string& timeText) {
  return fileName + " " + kBlock + " " + dateText + " " + kBlock + " " + timeText;
}

// Minimum, maximum and mean of the summary interval. A status stands in as
// the last plotted level, a repeat of it (0 before the graph's first
// update), so it counts like any reading and a boundary never has an empty
// interval; that level is what the graph goes on with.
void UpdateSummary(const RunSettings& s, RunState& run, const LiveGraph& graph) {
  const Level latest = run.Latest.Decoded.Value;
  const float v = latest.IsStatus() ? graph.LastPlottedValue : static_cast<float>(latest.Value());
  run.Level = v;
  ++run.SummaryCount;
  run.SummarySum += v;
  if (run.SummaryCount == 1) run.Minimum = run.Maximum = v;
  if (v < run.Minimum) run.Minimum = v;
  if (v > run.Maximum) run.Maximum = v;
  const bool boundary = s.SummaryInterval > 0 ? run.Latest.Time.Minute % s.SummaryInterval == 0 : true;
  run.SummaryMark = boundary && run.Count() > 0 && s.SummaryInterval > 0;
  if (!boundary) return;
  run.Mean = run.SummarySum / run.SummaryCount;
  if (s.SummaryInterval > 0) {
    run.SummaryCount = 0;
    run.SummarySum = 0;
  }
}

void ProcessReading(Context& ctx, const RunSettings& s, RunState& run, LiveGraph& graph, const Reading& reading) {
  // Where the reading was taken, asked as it arrives (survey mode alone has
  // a GPS).
  const std::optional<GpsPosition> position = CurrentPosition(ctx);
  // A reading above the full scale (a status never is one) needs the
  // scale redrawn.
  const Level level = reading.Decoded.Value;
  if (!level.IsStatus() && level.Value() > graph.FullScale) run.Redraw = true;
  const int dayOffset = DayOffsetFrom(run, reading.Date);
  int number = run.Count() + 1;
  if (StartsNewFile(s, number, reading.Time, dayOffset)) {
    ++run.FileNumber;
    run.FileName = FileNameFor(s.BaseName, run.FileNumber);
    number = 1;
    run.Redraw = true;
  } else if (s.Period == DisplayPeriod::Survey && (number == 100 || number == 1000)) {
    run.Redraw = true;
  }
  StoreReading(run, number, reading);
  run.Latest = reading;
  run.DayOffset = dayOffset;
  SaveDataFile(ctx, run.FileName, run.Count(), run.Data);
  const std::string& status = reading.Decoded.StatusMessage;
  ShowMessage(ctx, status.empty() ? "<ESC> to Halt Sampling" : status);
  // In survey mode the reading, once safe in its data file, is a point of
  // the run's track too; one that cannot be stored is said with the
  // outlets' problems, and the run goes on.
  std::optional<SurveyPoint> point;
  if (ctx.survey.On()) {
    point = SurveyPointOf(ctx, reading, s.UnitsText, Cp437ToUtf8(run.FileName), position, SurveySource::Run);
    AppendSurveyPoint(ctx, *point);
  }
  SendLiveReading(ctx, LiveReadingOf(ctx, reading, LiveSource::Run, s.UnitsText, run.FileName), ctx.survey.Problem);
  if (point) SendLiveSurvey(ctx, *point);
  run.HeaderText = HeaderText(run.FileName, ClockDateText(reading.Date), FormatTime(reading.Time));
  if (s.AlarmChecking) CheckAlarm(ctx, s, run, reading);
  UpdateSummary(s, run, graph);
  if (run.FileNumber == 999) run.Halt = true;
}

void WaitForEscOnly(Context& ctx) {
  for (;;) {
    Key key = WaitKey(ctx);
    if (!key.IsExtended() && key.Char == ascii::Esc) return;
  }
}

void HaltedState(Context& ctx, const std::string& fileName) {
  const std::string halted = "Test HALTED: <ESC>= Done | P= Print Graph";
  ShowMessage(ctx, halted);
  for (;;) {
    Key key = WaitKey(ctx);
    if (key.IsExtended()) continue;
    if (key.Char == ascii::Esc) return;
    if (key.Char == 'P' || key.Char == 'p') {
      ShowMessage(ctx, "");
      PrintGraphWithPicture(ctx, fileName);
      ShowMessage(ctx, halted);
    }
  }
}

void Finish(Context& ctx, const ColorPair& saved) {
  ctx.graphics.SetMode(GraphicsMode::Text);
  DrawBackgroundScreen(ctx);
  SetColors(ctx, saved);
}

}  // namespace

void AutoSampleRun(Context& ctx) { AutoSampleRun(ctx, 1); }

void AutoSampleRun(Context& ctx, int firstFileNumber) {
  if (ctx.GraphicsAdapter == GraphicsCard::None) {
    ShowNoGraphicsCardBox(ctx);
    return;
  }
  const ColorPair saved = ctx.screen.CurrentColors;
  RunSettings s;
  auto run = std::make_unique<RunState>();
  run->StartDate = ReadClock(ctx).Date;
  run->DaysInStartMonth = DaysInMonth(run->StartDate.Month, run->StartDate.Year);

  bool cancelled = false;
  s.BaseName = AskFileName(ctx, cancelled);
  if (cancelled) return;
  run->FileNumber = std::clamp(firstFileNumber, 1, 999);
  run->FileName = FileNameFor(s.BaseName, run->FileNumber);
  if (!AskRunSettings(ctx, s)) return;

  if (!OpenInstrumentPort(ctx)) {
    ShowNoResponseBox(ctx);
    return;
  }
  OpenExchangePort(ctx);
  ShowMessage(ctx, "Polling Instrument");
  SendCommand(ctx, Command::PrePoll);
  Delay(ctx, 0.17);
  if (ReceivedText(ctx) == NonCommReply) {
    CloseExchangePort(ctx);
    ShowMessage(ctx, "NOT a Comm Version Instrument | <ESC> to Quit");
    WaitForEscOnly(ctx);
    Finish(ctx, saved);
    return;
  }
  SendCommand(ctx, Command::UnitsQuery);
  Delay(ctx, 0.17);
  if (ReceivedText(ctx).find(',') != std::string::npos) s.UnitsText = UnitsFromReply(ReceivedText(ctx));

  LiveGraph graph;
  EnterGraphScreen(ctx, graph, ctx.GraphicsAdapter);
  run->HeaderText = HeaderText(run->FileName, ClockDateText(run->StartDate), "");
  run->Redraw = true;

  while (!run->Halt) {
    if (run->Redraw) {
      DrawLiveGraph(ctx, graph, s, *run);
      // The redraw's own message line leaves the outlets' problems in view.
      if (run->Count() > 0) ShowLiveProblems(ctx, ctx.survey.Problem);
      if (run->Count() > 1) run->Redraw = false;
    } else {
      UpdateLiveGraph(ctx, graph, s, *run);
    }
    if (!WaitUntilDue(ctx, s, *run)) break;
    std::optional<Reading> reading = PollReading(ctx, *run);
    if (!reading) break;
    ProcessReading(ctx, s, *run, graph, *reading);
  }
  CloseExchangePort(ctx);
  HaltedState(ctx, run->FileName);
  Finish(ctx, saved);
}

}  // namespace vtx
