// The directory chooser: the scan over the ten patterns of the numbered
// extensions, the entries and their sort, and the list on the list view in
// its highlight mode.
#include "data/file_chooser.h"

#include <algorithm>
#include <cstdio>

#include "core/context.h"
#include "ui/list_view.h"
#include "ui/screen_loop.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "platform/files/file_primitives.h"
#include "util/number_format.h"

namespace vtx {

namespace {

constexpr int kBoxWidth = 35;
constexpr int kNameColumns = 14;
constexpr int kEntryNameChars = 12;

// The key help: arrows "=Move | " enter "=Select | <ESC>=Quit".
std::string ChooserHint() { return std::string("\x18\x19") + "=Move | " + kEnterSymbol + "=Select | <ESC>=Quit"; }

// "*.0*" first, then "*.1*" to "*.9*": every extension that begins with a
// digit, the usual data files first.
std::vector<std::string> SearchPatterns(const std::string& prefix) {
  std::vector<std::string> patterns{prefix + "*.0*"};
  for (char digit = '1'; digit <= '9'; ++digit) patterns.push_back(prefix + "*." + digit + "*");
  return patterns;
}

// " 12  Files ", " 1  File": the count as a printed number, then the word.
std::string CountCaption(int count) { return PrintedNumber(count) + " File" + (count > 1 ? "s " : ""); }

std::string ChosenName(const std::string& entry) {
  std::string name = entry.substr(0, kEntryNameChars);
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name;
}

}  // namespace

std::string DirectoryEntry(const std::string& name, const CalendarDate& date, const ClockTime& time) {
  std::string entry = name.substr(0, kNameColumns);
  entry.resize(kNameColumns, ' ');
  entry += FormatDate(date);
  int hour = time.Hour % 12;
  if (hour == 0) hour = 12;
  char clock[16];
  std::snprintf(clock, sizeof clock, "%4d:%02d%s", hour, time.Minute % 100, time.Hour < 12 ? "am" : "pm");
  return entry + clock;
}

void ShellSortEntries(std::vector<std::string>& entries) {
  const std::size_t n = entries.size();
  std::size_t gap = 1;
  while (gap * 3 + 1 <= n) gap = gap * 3 + 1;
  for (; gap >= 1; gap /= 3) {
    for (std::size_t i = gap; i < n; ++i) {
      std::string moving = std::move(entries[i]);
      std::size_t j = i;
      for (; j >= gap && moving < entries[j - gap]; j -= gap) entries[j] = std::move(entries[j - gap]);
      entries[j] = std::move(moving);
    }
    if (gap == 1) break;
  }
}

std::vector<std::string> ScanDataFiles(Context& ctx, const std::string& prefix) {
  ClearMessageLine(ctx);
  ShowMessage(ctx, "Getting Directory - wait");
  // The list shows the first entries by name, not the first ones the
  // patterns happened to find; of a folder of more files than it holds,
  // only those first ones are kept while searching (a heap whose top is the
  // last of them), so a folder of 10,000 files costs no more than one of
  // 999.
  const std::size_t capacity = static_cast<std::size_t>(DirectoryListCapacity);
  std::vector<std::string> entries;
  DirectorySearch search(ctx.platform.files);
  // A pattern whose search finds nothing, or fails, adds nothing; the
  // others are still searched.
  for (const std::string& pattern : SearchPatterns(prefix))
    for (int found = search.FindFirst(pattern, 0); found == 0; found = search.FindNext()) {
      std::string entry = DirectoryEntry(search.Found().Name, search.FoundDate(), search.FoundTime());
      if (entries.size() < capacity) {
        entries.push_back(std::move(entry));
        std::push_heap(entries.begin(), entries.end());
      } else if (entry < entries.front()) {
        std::pop_heap(entries.begin(), entries.end());
        entries.back() = std::move(entry);
        std::push_heap(entries.begin(), entries.end());
      }
    }
  ShellSortEntries(entries);
  return entries;
}

std::string ChooseFile(Context& ctx, Column left, Row top, int height, const std::string& prefix) {
  ColorKeeper colors(ctx);
  const std::vector<std::string> entries = ScanDataFiles(ctx, prefix);
  const int count = static_cast<int>(entries.size());
  if (count == 0) {
    Column column(0);
    Row row(10);
    PromptBox(ctx, column, row, "No Files Found", WorkAreaColors);
    WaitForKey(ctx);
    ErasePromptBox(ctx);
    return {};
  }

  SetColors(ctx, WorkAreaColors);
  DrawWindow(ctx, left, top, kBoxWidth, height, WorkAreaColors, "Directory");
  ShowMessage(ctx, ChooserHint());
  PrintAt(ctx, top + height - 1, left + 13, CountCaption(count));

  ListView list(
      ListMode::Highlight, ListGeometry{top + 1, left + 2, height - 2, kBoxWidth - 3},
      [&entries](int entry) { return entries[static_cast<std::size_t>(entry - 1)]; }, count);
  std::string result;
  RunScreenLoop(
      ctx, [&] { list.Draw(ctx); },
      [&](const Key& key) {
        if (list.HandleKey(key)) return KeyResult::Redraw;
        if (key == Key::Ascii(ascii::Enter)) {
          result = ChosenName(entries[static_cast<std::size_t>(list.Selected() - 1)]);
          return KeyResult::Leave;
        }
        if (key == Key::Ascii(ascii::Esc)) return KeyResult::Leave;
        return KeyResult::Ignored;  // any other key
      });
  EraseBox(ctx, left, top, kBoxWidth, height);
  ClearMessageLine(ctx);
  return result;
}

}  // namespace vtx
