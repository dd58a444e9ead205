// The summaries walk the records once, as the steps of the table display
// give them; the line formatter puts each column in its fixed place.
#include "records/summaries.h"

#include <algorithm>
#include <cmath>

#include "records/value_field.h"
#include "util/date_codec.h"
#include "util/number_format.h"

namespace vtx {

namespace {

int MinuteOfDay(const ClockTime& t) { return t.Hour * 60 + t.Minute; }

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// NumberText in a column of `width`: a value too wide for it (only data
// that did not come from the instrument, such as 12.345 in the reading
// column) is rounded to the decimals that fit rather than cut, so what the
// column shows is never a different number.
std::string Column(double value, std::size_t width) {
  std::string text = NumberText(value);
  for (int decimals = 6; text.size() > width && decimals >= 0; --decimals) {
    const double scale = std::pow(10.0, decimals);
    text = NumberText(RoundHalfEven(value * scale) / scale);
  }
  return PadRight(text, width);
}

}  // namespace

int SummaryIntervalFrom(std::string_view typed) {
  const double minutes = RoundHalfEven(ParseNumber(typed));
  return static_cast<int>(std::clamp(minutes, 0.0, 60.0));
}

SummaryTable ComputeSummaries(const DataSet& set, int count, int interval) {
  count = std::clamp(count, 0, set.Count);
  SummaryTable table(static_cast<std::size_t>(count) + 1);
  int start = 0;  // minute of the day the interval began
  int n = 0;
  float sum = 0, minimum = 0, maximum = 0, mean = 0;
  for (int r = 1; r <= count; ++r) {
    const DataRecord& record = set.Records[static_cast<std::size_t>(r)];
    const int minute = MinuteOfDay(RecordTime(record));
    if (r == 1) start = minute;
    const Level level = StoredLevel(record);
    const float value = static_cast<float>(level.Value());
    if (!level.IsStatus()) {
      ++n;
      sum += value;
      if (n == 1 || interval == 1) minimum = maximum = value;
      minimum = std::min(minimum, value);
      maximum = std::max(maximum, value);
    }
    SummaryEntry& entry = table[static_cast<std::size_t>(r)];
    entry.Min = minimum;
    entry.Max = maximum;
    if (n > 0) mean = sum / static_cast<float>(n);
    mean = static_cast<float>(RoundHalfEven(mean * 1000.0f) / 1000.0);
    entry.Mean = mean;
    if (interval == 0) continue;
    int elapsed = minute - start;
    if (elapsed < 0) elapsed += 1440;  // the interval runs across midnight
    if (elapsed < interval) {
      entry.Mean = NoSummary;
      continue;
    }
    start = minute;
    n = 0;
    sum = minimum = maximum = mean = 0;
  }
  return table;
}

std::string NumberText(double value) {
  std::string text = ShortNumberText(value);
  return text[0] == '-' ? text : " " + text;
}

std::string FormatDataLine(int n, const DataSet& set, const SummaryTable& table) {
  const DataRecord& record = set.Records[static_cast<std::size_t>(n)];
  const SummaryEntry& entry = table[static_cast<std::size_t>(n)];
  const Level level = StoredLevel(record);
  const double value = level.Value();
  const bool status = level.IsStatus();
  std::string line = "  ";
  if (status) line += std::string(5, ' ');
  else if (value == 0) line += " .000";
  else line += Column(value, 5);
  line += "  " + FormatTime(RecordTime(record));
  line += "  " + FormatDate(RecordDate(record));
  line += "  " + Column(entry.Min, 6);
  line += "  " + Column(entry.Max, 6);
  line += "  " + (entry.Mean == NoSummary ? std::string(8, ' ') : Column(entry.Mean, 8));
  line += status ? StatusNote(level) : std::string(21, ' ');
  return line;
}

std::string TableHeaderLine(InstrumentModel model) {
  return std::string(model == InstrumentModel::Ppm548 ? "   ppm " : "  mg/m3") +
         "    Time      Date     Min.    Max.    Mean           Note     ";
}

std::string PrnFileName(const std::string& dataFileName) {
  const std::size_t stop = dataFileName.rfind('.');
  return (stop == std::string::npos ? dataFileName : dataFileName.substr(0, stop)) + ".PRN";
}

}  // namespace vtx
