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
#include "operate/live_graph.h"
#include "operate/run_state.h"
#include "ui/clock.h"
#include "ui/keys.h"
#include "ui/no_response_box.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"
#include "util/number_format.h"

namespace vtx {

namespace {

constexpr std::uint8_t kEscChar = 27;
const char kBlock = static_cast<char>(254);

std::string CommandByte(int command) { return std::string(1, static_cast<char>(command)); }

int DaysInMonth(int month, int year) {
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

std::string FileNameFor(const std::string& base, int number) {
  std::string digits = "00" + std::to_string(number);
  return base + "." + digits.substr(digits.size() - 3);
}

// The whole minutes typed into a field: the absolute value, rounded.
int TypedMinutes(const std::string& text) {
  return static_cast<int>(RoundHalfEven(std::fabs(ParseNumber(text))));
}

// ESC stops the run: the halt flag, a beep, the message and a pause.
bool HaltedByEsc(Context& ctx, RunState& run) {
  auto key = ReadKeyNoWait(ctx);
  if (!key || key->Char != kEscChar || key->IsExtended()) return false;
  run.Halt = true;
  ErrorBeep(ctx);
  ShowMessage(ctx, "User Halted Sampling");
  SleepOrKey(ctx, 2);
  return true;
}

// Asks the four questions; false when one was cancelled.
bool AskRunSettings(Context& ctx, RunSettings& s) {
  int row = 0;
  std::optional<std::string> answer = InputBox(ctx, row, "  ", "Enter Sample Interval (1-60) Min.:");
  if (!answer) return false;
  s.SampleInterval = TypedMinutes(*answer);
  row = 0;
  answer = InputBox(ctx, row, "  ", "Enter Summary Interval (0-60) min.:");
  if (!answer) return false;
  s.SummaryInterval = TypedMinutes(*answer);
  row = 0;
  answer = InputBox(ctx, row, "    ", "Enter Display Period (Hour,Day,Week):");
  if (!answer) return false;
  TrimText(*answer);
  for (char& c : *answer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  s.DisplayPeriod = *answer;
  s.UnitsText = UnitsTextFor(ctx.config.InstrumentType);
  row = 0;
  answer = InputBox(ctx, row, "     ", "Enter Alarm level " + AlarmRangeTextFor(ctx.config.InstrumentType) + UnitsWithoutBlanks(s.UnitsText) + ":");
  if (!answer) return false;
  s.AlarmLevel = std::fabs(static_cast<float>(ParseNumber(*answer)));

  if (s.SampleInterval == 0) s.SampleInterval = 15;
  if (s.SampleInterval > 60) s.SampleInterval = 60;
  if (s.SummaryInterval > 60) s.SummaryInterval = 60;
  s.AlarmChecking = s.AlarmLevel != 0;
  if (s.AlarmLevel > 50) s.AlarmLevel = 50;
  if (s.DisplayPeriod != "HOUR" && s.DisplayPeriod != "DAY" && s.DisplayPeriod != "WEEK" &&
      s.DisplayPeriod != "SURV")
    s.DisplayPeriod = "HOUR";
  return true;
}

// Waits until the next reading is due; false when ESC halted the run.
bool WaitUntilDue(Context& ctx, const RunSettings& s, RunState& run) {
  for (;;) {
    bool due;
    if (run.Count() == 0) {
      ClockTime t = ParseTime(ClockTimeText(ctx));
      int minute = t.Minute == 0 ? 60 : t.Minute;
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

void TakeReception(Context& ctx, RunState& run) {
  run.ReceptionTimeText = ClockTimeText(ctx);
  run.ReceptionDateText = ClockDateText(ctx);
  ++run.Data.Count;
}

// Polls and waits for the reply; false when the run is to halt without a
// new reading.
bool PollReading(Context& ctx, RunState& run) {
  SendCommand(ctx, CommandByte(PrePollCommand));
  Delay(ctx, 1);
  SendCommand(ctx, CommandByte(ReadingRequest));
  for (int tries = 0;;) {
    if (ctx.link.ReceiveBuffer.size() == 5) {
      TakeReception(ctx, run);
      run.ValueField = ctx.link.ReceiveBuffer.substr(0, 4);
      return true;
    }
    ++tries;
    if (HaltedByEsc(ctx, run)) return false;
    if (tries > 40) {
      ErrorBeep(ctx);
      run.ValueField = "/DNR";
      if (run.Count() == 0) {
        ShowMessage(ctx, "Data Not Received");
        run.Halt = true;
        return false;
      }
      TakeReception(ctx, run);
      return true;
    }
    Delay(ctx, 1);
  }
}

bool StartsNewFile(const RunSettings& s, RunState& run) {
  const int count = run.Count();
  const float interval = static_cast<float>(s.SampleInterval);
  if (count == 1501) return true;
  if (count <= 1) return false;
  if (s.DisplayPeriod == "HOUR") return run.SampleMinute < s.SampleInterval;
  if (s.DisplayPeriod == "DAY") return run.SampleHour + run.SampleMinute / 60.0f < interval / 60;
  if (s.DisplayPeriod == "WEEK")
    return run.DayOffset + run.SampleHour / 24.0f + run.SampleMinute / 1440.0f < interval / 1440;
  if (count == 100 || count == 1000) run.Redraw = true;
  return false;
}

void UpdateSummary(const RunSettings& s, RunState& run, const LiveGraph& graph) {
  if (run.Value > 50) {
    run.Value = graph.LastPlottedValue;
  } else {
    ++run.SummaryCount;
    run.SummarySum += run.Value;
  }
  if (run.SummaryCount == 1) run.Minimum = run.Maximum = run.Value;
  if (run.Value < run.Minimum) run.Minimum = run.Value;
  if (run.Value > run.Maximum && run.Value <= 50) run.Maximum = run.Value;
  bool boundary = s.SummaryInterval > 0 ? run.SampleMinute % s.SummaryInterval == 0 : true;
  run.SummaryMark = boundary && run.Count() > 0 && s.SummaryInterval > 0;
  if (!boundary) return;
  // An interval of status readings only has no mean: the last one stands.
  if (run.SummaryCount > 0) run.Mean = run.SummarySum / run.SummaryCount;
  if (s.SummaryInterval > 0) {
    run.SummaryCount = 0;
    run.SummarySum = 0;
  }
}

void ProcessReading(Context& ctx, const RunSettings& s, RunState& run, LiveGraph& graph) {
  DecodedValue decoded = DecodeValueField(run.ValueField);
  run.Value = decoded.Value;
  run.ValueField = decoded.Field;
  if (run.Value < 51 && run.Value > graph.FullScale) run.Redraw = true;
  CalendarDate date = ParseDate(run.ReceptionDateText);
  ClockTime time = ParseTime(run.ReceptionTimeText);
  run.SampleMonth = date.Month;
  run.SampleDay = date.Day;
  run.SampleYear = date.Year;
  run.SampleHour = time.Hour;
  run.SampleMinute = time.Minute;
  run.SampleSecond = time.Second;
  run.DayOffset = run.SampleDay - run.StartDay;
  if (run.DayOffset < 0) run.DayOffset += run.DaysInStartMonth;
  if (StartsNewFile(s, run)) {
    ++run.FileNumber;
    run.FileName = FileNameFor(s.BaseName, run.FileNumber);
    run.Data.Count = 1;
    run.Redraw = true;
  }
  DataRecord& record = run.Data.Records[static_cast<size_t>(run.Count())];
  record.Value = EncodeReading(run.Value);
  record.Date = static_cast<std::int16_t>(PackDate(run.SampleMonth, run.SampleDay, run.SampleYear));
  record.Time = static_cast<std::int16_t>(PackTime(run.SampleHour, run.SampleMinute, run.SampleSecond));
  SaveDataFile(ctx, run.FileName, run.Count(), run.Data);
  ShowMessage(ctx, decoded.StatusMessage.empty() ? "<ESC> to Halt Sampling" : decoded.StatusMessage);
  run.HeaderText = run.FileName + " " + kBlock + " " + run.ReceptionDateText + " " + kBlock + " " +
                   run.ReceptionTimeText;
  std::string sampleDate = FormatDate(run.SampleMonth, run.SampleDay, run.SampleYear);
  if (s.AlarmChecking)
    CheckAlarm(ctx, s, run, run.Value, run.ValueField, s.UnitsText, run.ReceptionTimeText, sampleDate);
  UpdateSummary(s, run, graph);
  if (run.FileNumber == 999) run.Halt = true;
}

void WaitForEscOnly(Context& ctx) {
  for (;;) {
    Key key = WaitKey(ctx);
    if (!key.IsExtended() && key.Char == kEscChar) return;
  }
}

void HaltedState(Context& ctx) {
  const std::string halted = "Test HALTED: <ESC>= Done | P= Print Graph";
  ShowMessage(ctx, halted);
  for (;;) {
    Key key = WaitKey(ctx);
    if (key.IsExtended()) continue;
    if (key.Char == kEscChar) return;
    if (key.Char == 'P' || key.Char == 'p') {
      ShowMessage(ctx, "");
      // Graph printing comes with the printer support.
      ShowMessage(ctx, halted);
    }
  }
}

void Finish(Context& ctx, const ColorPair& saved) {
  ctx.graphics.SetMode(GraphicsMode::Text);
  ctx.screen.GraphicsScreenActive = false;
  DrawBackgroundScreen(ctx);
  SetColors(ctx, saved);
}

}  // namespace

void AutoSampleRun(Context& ctx) { AutoSampleRun(ctx, 1); }

void AutoSampleRun(Context& ctx, int firstFileNumber) {
  if (ctx.GraphicsAdapter == GraphicsCard::None) {
    ErrorBeep(ctx);
    int column = 0, row = 10;
    PromptBox(ctx, column, row, "No Graphics Card Present", WarningColors);
    WaitForKey(ctx);
    ErasePromptBox(ctx);
    return;
  }
  const ColorPair saved = ctx.screen.CurrentColors;
  RunSettings s;
  auto run = std::make_unique<RunState>();
  run->StartDateText = ClockDateText(ctx);
  CalendarDate start = ParseDate(run->StartDateText);
  run->StartDay = start.Day;
  run->DaysInStartMonth = DaysInMonth(start.Month, start.Year);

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
  SendCommand(ctx, CommandByte(PrePollCommand));
  Delay(ctx, 0.17);
  if (ctx.link.ReceiveBuffer == "/NCV,") {
    CloseExchangePort(ctx);
    ShowMessage(ctx, "NOT a Comm Version Instrument | <ESC> to Quit");
    WaitForEscOnly(ctx);
    Finish(ctx, saved);
    return;
  }
  SendCommand(ctx, CommandByte(UnitsQuery));
  Delay(ctx, 0.17);
  if (ctx.link.ReceiveBuffer.find(',') != std::string::npos) s.UnitsText = UnitsFromReply(ctx.link.ReceiveBuffer);

  LiveGraph graph;
  EnterGraphScreen(ctx, graph, ctx.GraphicsAdapter);
  ctx.screen.GraphicsScreenActive = true;
  run->HeaderText = run->FileName + " " + kBlock + " " + run->StartDateText + " " + kBlock + " ";
  run->Redraw = true;

  while (!run->Halt) {
    if (run->Redraw) {
      DrawLiveGraph(ctx, graph, s, *run);
      if (run->Count() > 1) run->Redraw = false;
    } else {
      UpdateLiveGraph(ctx, graph, s, *run);
    }
    if (!WaitUntilDue(ctx, s, *run)) break;
    if (!PollReading(ctx, *run)) break;
    ProcessReading(ctx, s, *run, graph);
  }
  CloseExchangePort(ctx);
  HaltedState(ctx);
  Finish(ctx, saved);
}

}  // namespace vtx
