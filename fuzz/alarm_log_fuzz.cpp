// Fuzz target: reading ALARM.LOG. Any bytes give at most 880 lines of
// exactly 74 places, none holding a line end or a form feed, as many as the
// log has usable lines (the newest kept), the newest one last, and the same
// lines when they are gathered from the end in small blocks. When the
// first byte's top bit is set, the viewer itself pages through the log by
// the keys the low bits of the next bytes pick, over a file service whose
// ALARM.LOG holds the rest of the input.
#include "data/alarm_log_viewer.h"
#include "fuzz/support/fuzz_world.h"
#include "operate/alarm_log.h"

using namespace vtx;

namespace {

// The usable lines of the log, counted, and the last of them.
struct LogShape {
  std::size_t Usable = 0;
  std::string_view Newest;
};

LogShape Shape(std::string_view bytes) {
  LogShape shape;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line = line.substr(0, line.size() - 1);
    if (!line.empty() && line.find('\f') == std::string_view::npos) {
      ++shape.Usable;
      shape.Newest = line;
    }
    start = end + 1;
  }
  return shape;
}

// The lines gathered from the end in blocks of blockBytes, as the viewer
// reads the file.
std::vector<std::string> LinesInBlocks(std::string_view bytes, std::size_t blockBytes) {
  AlarmLogTail tail;
  while (!bytes.empty()) {
    const std::size_t start = bytes.size() > blockBytes ? bytes.size() - blockBytes : 0;
    if (!tail.TakeEarlier(bytes.substr(start))) break;
    bytes = bytes.substr(0, start);
  }
  return tail.Finish();
}

void CheckLines(std::string_view bytes) {
  const std::vector<std::string> lines = AlarmLogLines(bytes);
  const std::size_t blockBytes = bytes.empty() ? 1 : 1 + static_cast<std::uint8_t>(bytes.back()) % 16;
  FUZZ_CHECK(LinesInBlocks(bytes, blockBytes) == lines, "blocks of %zu give other lines", blockBytes);
  const LogShape shape = Shape(bytes);
  const std::size_t expected = std::min<std::size_t>(shape.Usable, AlarmLogCapacity);
  FUZZ_CHECK(lines.size() == expected, "%zu lines, %zu usable", lines.size(), shape.Usable);
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.size() == static_cast<std::size_t>(AlarmLogLineWidth), "a line of %zu places", line.size());
    FUZZ_CHECK(line.find_first_of("\n\f") == std::string::npos, "a line end or form feed kept");
  }
  if (!lines.empty()) {
    std::string newest(shape.Newest.substr(0, AlarmLogLineWidth));
    newest.resize(AlarmLogLineWidth, ' ');
    FUZZ_CHECK(lines.back() == newest, "the newest line is not last");
  }
}

const Key kViewerKeys[] = {
    Key::Extended(scan::Up),   Key::Extended(scan::Down), Key::Extended(scan::PgUp), Key::Extended(scan::PgDn),
    Key::Extended(scan::Home), Key::Extended(scan::End),  Key::Ascii('x'),           Key::Ascii(ascii::Enter),
};

void PageThrough(std::string_view keys, std::string_view log) {
  static fuzz::OneFileWorld world(AlarmLogName, "", 0);
  world.files.Hold(log, log.size());
  for (char k : keys) world.host.Press(kViewerKeys[static_cast<std::uint8_t>(k) % std::size(kViewerKeys)]);
  world.host.PressEsc();
  ViewAlarmLog(world.ctx);
  FUZZ_CHECK(!world.host.KeysLeft(), "the viewer left before its Esc");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::Bytes(data, size);
  CheckLines(input);
  if (size > 0 && (data[0] & 0x80)) {
    const std::size_t keyCount = std::min<std::size_t>(data[0] & 0x1F, size - 1);
    PageThrough(input.substr(1, keyCount), input.substr(1 + keyCount));
  }
  return 0;
}
