/*
 * Writes alarm log lines at fixed columns, gathers the log's lines from its end backwards, and
 * splits a line into fields by those columns. AlarmLogTail must be given the last block first: a
 * line feed found from the right closes the line behind it, and Finish closes the one left over.
 * Between calls the unfinished line lives in head_ and two flags.
 */
#include "records/alarm_log_line.h"

#include <string.h>

#include "util/number_format.h"

namespace vtx {

std::string AlarmLogLine(const std::string& field, const std::string& units, const std::string& timeText,
                         const std::string& dateText, bool above, float level) {
  // With a field of 4 characters and units of 7, the time starts at 11, the date at 21, the event
  // text at 29 and the level at 50, where ReadAlarmLogLine looks for them.
  std::string line = field + units + timeText + "  " + dateText;
  line += above ? "  above Alarm level: " : "  below Alarm level: ";
  line += ShortNumberText(level);
  line += units;
  return line;
}

std::vector<std::string> AlarmLogLines(std::string_view bytes, std::size_t keep) {
  AlarmLogTail tail(keep);
  tail.TakeEarlier(bytes);
  return tail.Finish();
}

bool AlarmLogTail::TakeEarlier(std::string_view block) {
  // For "A\r\nB", B is closed at the line feed and "A\r" goes round again; it then waits in head_
  // as A until an earlier block or Finish closes it.
  while (lines_.size() < keep_) {
    // memrchr, not a byte loop: a log of one huge line is scanned whole.
    const void* found = block.empty() ? nullptr : ::memrchr(block.data(), '\n', block.size());
    if (!found) {
      Prepend(block);
      return true;
    }
    const std::size_t lineFeed = static_cast<std::size_t>(static_cast<const char*>(found) - block.data());
    Prepend(block.substr(lineFeed + 1));
    EndLine();
    block = block.substr(0, lineFeed);
  }
  return false;
}

std::vector<std::string> AlarmLogTail::Finish() {
  EndLine();
  return {lines_.begin(), lines_.end()};
}

void AlarmLogTail::Prepend(std::string_view piece) {
  // An empty piece leaves atLineEnd_ set, so a carriage return parted from its line feed by a
  // block edge is still removed when the earlier block comes.
  if (piece.empty()) return;
  if (atLineEnd_) {
    atLineEnd_ = false;
    if (piece.back() == '\r') piece.remove_suffix(1);
  }
  // Looked for before the cut to width, so a form feed beyond column 74 still drops the line.
  formFeed_ = formFeed_ || piece.find('\f') != std::string_view::npos;
  const std::size_t width = static_cast<std::size_t>(AlarmLogLineWidth);
  if (piece.size() >= width) {
    head_.assign(piece.substr(0, width));
  } else {
    head_.insert(0, piece);
    if (head_.size() > width) head_.resize(width);
  }
}

// The line gathered so far is whole: kept unless it is empty or holds a
// form feed, or the newest keep lines are held already.
void AlarmLogTail::EndLine() {
  if (!head_.empty() && !formFeed_ && lines_.size() < keep_) {
    head_.resize(static_cast<std::size_t>(AlarmLogLineWidth), ' ');
    lines_.push_front(std::move(head_));
  }
  head_.clear();
  atLineEnd_ = true;
  formFeed_ = false;
}

namespace {

bool IsDigitAt(std::string_view text, std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

bool IsTwoDigitTriple(std::string_view text, char separator) {
  return text.size() == 8 && IsDigitAt(text, 0) && IsDigitAt(text, 1) && text[2] == separator && IsDigitAt(text, 3) &&
         IsDigitAt(text, 4) && text[5] == separator && IsDigitAt(text, 6) && IsDigitAt(text, 7);
}

}  // namespace

std::optional<AlarmLogEntry> ReadAlarmLogLine(std::string_view line) {
  constexpr std::size_t kUnits = 4, kTime = 11, kDate = 21, kEvent = 29, kLevel = 50;
  constexpr std::string_view kAbove = "  above Alarm level: ", kBelow = "  below Alarm level: ";
  // Past this test each substr below starts inside the line; one starting beyond the end would
  // throw.
  if (line.size() <= kLevel) return std::nullopt;
  const std::string_view event = line.substr(kEvent, kAbove.size());
  if (!IsTwoDigitTriple(line.substr(kTime, 8), ':') || line.substr(kTime + 8, 2) != "  " ||
      !IsTwoDigitTriple(line.substr(kDate, 8), '/') || (event != kAbove && event != kBelow))
    return std::nullopt;
  AlarmLogEntry entry;
  entry.Field = line.substr(0, kUnits);
  entry.Units = line.substr(kUnits, 7);
  entry.Time = ParseTime(line.substr(kTime, 8));
  entry.Date = ParseDate(line.substr(kDate, 8));
  entry.Above = event == kAbove;
  entry.Rest = line.substr(kLevel);
  return entry;
}

}  // namespace vtx
