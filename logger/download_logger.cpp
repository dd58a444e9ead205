#include "logger/download_logger.h"

#include <optional>
#include <string>

#include "core/context.h"
#include "data/data_file.h"
#include "data/file_name_entry.h"
#include "records/data_record.h"
#include "link/serial_link.h"
#include "logger/download_alarm.h"
#include "logger/logger_exchange.h"
#include "logger/logger_record.h"
#include "operate/alarm_check.h"
#include "operate/live_out.h"
#include "ui/text_screen.h"
#include "ui/no_response_box.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"
#include "util/number_format.h"

namespace vtx {

namespace {

// A data set holds at most this many samples; the data set is 2 larger.
constexpr int kMaxSamples = 1022;

// The last three digits of "00" and the number: 1 gives 001.
std::string ThreeDigits(int number) {
  std::string digits = "00" + std::to_string(number);
  return digits.substr(digits.size() - 3);
}

// The units label of an "H" reply: characters 2-8 with A-Z lowered; empty
// for a short reply.
std::string UnitsFromLoggerReply(const std::string& reply) {
  if (reply.size() < 8) return "";
  std::string units = reply.substr(1, 7);
  for (char& c : units)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return units;
}

// The set-point of a "T" reply: characters 2-7 in thousandths; 0 (no alarm
// checking) for a short reply.
float SetPointFromLoggerReply(const std::string& reply) {
  if (reply.size() < 7) return 0;
  return static_cast<float>(ParseNumber(reply.substr(1, 6)) / 1000.0);
}

enum class Outcome { Continue, EndOfData, NoData };

// A downloaded reading by the logger's own clock, as the outlets tell it.
// A sample of the logger as a reading: its level at the logger's date (a
// two-digit year) and time.
Reading SampleReading(const LoggerRecord& r, Level value) {
  return {{value, r.ValueField, {}}, {r.Month, r.Day, r.Year}, {r.Hour, r.Minute, r.Second}};
}

LiveReading DownloadedReading(const LoggerRecord& r, Level value, const std::string& units, const std::string& file) {
  return {value, {r.Month, r.Day, r.Year}, {r.Hour, r.Minute, r.Second}, LiveUnit(units), LiveSource::Download, file};
}

// The state of one download: the data set being filled, its number and the
// alarm state that runs on across data sets.
class Download {
 public:
  Download(Context& ctx, std::string base) : ctx_(ctx), base_(std::move(base)) {}

  void ReadHeader() {
    units_ = UnitsFromLoggerReply(AskLogger(ctx_, "H", logger_wait::Units));
    alarm_.SetPoint = SetPointFromLoggerReply(AskLogger(ctx_, "T", logger_wait::SetPoint));
    alarm_.InAlarm = false;
  }

  // One record; the count is advanced here, so it includes the record.
  Outcome Handle(const LoggerRecord& record, bool first) {
    ++count_;
    ShowProgress();
    const ClassifiedRecord c = ClassifyValueField(record.ValueField, first);
    switch (c.Kind) {
      case RecordKind::EndOfData: --count_; return first ? Outcome::NoData : Outcome::EndOfData;
      case RecordKind::EndOfDataSet:
        --count_;
        // A set that filled up has been saved and numbered on already; the
        // "/III" that follows it closes nothing more.
        if (!fullSetSaved_) SaveAndNumberOn();
        fullSetSaved_ = false;
        count_ = 0;
        return Outcome::Continue;
      case RecordKind::Sample: break;
    }
    fullSetSaved_ = false;
    const LiveReading live = DownloadedReading(record, c.Value, units_, FileName());
    SendLiveReading(ctx_, live);
    if (auto line = CheckDownloadAlarm(alarm_, c.Value, first, record, units_)) {
      AppendAlarmLogLine(ctx_, *line);
      SendLiveAlarm(ctx_, live, alarm_.InAlarm, alarm_.SetPoint);
    }
    set_.Records[static_cast<std::size_t>(count_)] = RecordOf(SampleReading(record, c.Value));
    // A full set goes to its file now, and the records after it go on into
    // the next file, so that nothing stays behind in the logger.
    if (count_ == kMaxSamples) {
      SaveAndNumberOn();
      fullSetSaved_ = true;
    }
    return Outcome::Continue;
  }

  // What is left in the current data set, after the last record.
  void SaveRest() {
    if (count_ > 0) SaveDataFile(ctx_, FileName(), count_, set_);
  }

 private:
  std::string FileName() const { return base_ + "." + ThreeDigits(number_); }

  void ShowProgress() {
    PrintAt(ctx_, Row(12), Column(37), ThreeDigits(number_) + std::string(6, ' ') + ThreeDigits(count_));
  }

  // Saves the current data set (a count of 0 shows "No Data in Memory") and
  // moves on to the next file number with an empty set.
  void SaveAndNumberOn() {
    SaveDataFile(ctx_, FileName(), count_, set_);
    ++number_;
    count_ = 0;
  }

  Context& ctx_;
  const std::string base_;
  int number_ = 1;
  int count_ = 0;
  bool fullSetSaved_ = false;
  DataSet set_{LoggerCapacity};
  std::string units_;
  DownloadAlarm alarm_;
};

}  // namespace

void DownloadLogger(Context& ctx) {
  const ColorPair saved = ctx.screen.CurrentColors;
  bool cancelled = false;
  const std::string base = AskFileName(ctx, cancelled);
  if (cancelled) return;

  SetColors(ctx, ValueColors);
  Column column(31);
  Row row(10);
  PromptBox(ctx, column, row, "  DataSet   Sample  |" + std::string(18, ' '), LineColors.Fg, LineColors.Bg);
  if (!OpenInstrumentPort(ctx)) {
    ShowNoResponseBox(ctx);
    SetColors(ctx, saved);
    return;
  }
  OpenExchangePort(ctx);
  ShowMessage(ctx, "Downloading Data - Please Wait");

  Download download(ctx, base);
  download.ReadHeader();
  if (auto first = ParseLoggerRecord(AskLogger(ctx, "F", logger_wait::Record))) {
    if (download.Handle(*first, true) == Outcome::NoData) {
      ShowMessage(ctx, "No Data in Logger");
      Delay(ctx, 2);
      CloseExchangePort(ctx);
      ErasePromptBox(ctx);
      SetColors(ctx, saved);
      return;
    }
  }
  for (;;) {
    auto record = ParseLoggerRecord(AskLogger(ctx, "G", logger_wait::Record));
    if (!record) {
      ShowMessage(ctx, "No Data Received");
      Delay(ctx, 2);
      break;
    }
    if (download.Handle(*record, false) == Outcome::EndOfData) break;
  }
  CloseExchangePort(ctx);
  download.SaveRest();
  WaitForKey(ctx);
  ErasePromptBox(ctx);
  SetColors(ctx, saved);
}

}  // namespace vtx
