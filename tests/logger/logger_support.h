// Driving the data logger screens by keys on the virtual host against the
// simulated logger, and reading back what they left: the data files byte for
// byte (worked out here from the record layout), ALARM.LOG, the commands on
// the wire and the messages that were shown on the way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/world.h"

namespace vtx::test {

// One data file record: value in thousandths (0-65535), the logger's
// two-digit year, month, day, hour, minute and second; three little-endian
// words (date: year << 9 | month - 1 << 5 | day - 1; time: hour << 11 |
// minute << 5 | second / 2).
inline std::string RecordBytes(unsigned thousandths, unsigned yy, unsigned mm, unsigned dd, unsigned hh, unsigned mi,
                               unsigned ss) {
  const unsigned words[] = {thousandths & 0xFFFF, (yy << 9) | ((mm - 1) << 5) | (dd - 1),
                            (hh << 11) | (mi << 5) | (ss / 2)};
  std::string bytes;
  for (unsigned w : words) {
    bytes.push_back(static_cast<char>(w & 0xFF));
    bytes.push_back(static_cast<char>(w >> 8));
  }
  return bytes;
}

// The names of the files in the current directory with this stem, sorted.
inline std::vector<std::string> FilesNamed(const std::string& stem) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().stem() == stem) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every text that stood on a screen row (the message line unless told
// otherwise) at a wait, each change once.
class MessageWatch {
 public:
  explicit MessageWatch(World& w, int row = 25) : seen_(std::make_shared<std::vector<std::string>>()) {
    auto seen = seen_;
    World* world = &w;
    w.ctx.pump.SetRenderer([seen, world, row] {
      std::string line = world->Row(row);
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      if (seen->empty() || seen->back() != line) seen->push_back(line);
    });
  }
  bool Saw(const std::string& text) const { return std::find(seen_->begin(), seen_->end(), text) != seen_->end(); }
  const std::vector<std::string>& All() const { return *seen_; }

 private:
  std::shared_ptr<std::vector<std::string>> seen_;
};

// The number of warning beeps (two 500 Hz tones each) sounded so far.
inline int WarningBeeps(const World& w) {
  int tones = 0;
  for (const auto& t : w.host.Tones()) tones += t.Freq == 500;
  return tones / 2;
}

// A stored logger sample at a time of day on 4 July 1996.
inline SimLoggerSample At(const std::string& field, int hour, int minute, int second = 0) {
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "960704%02d%02d%02d", hour, minute, second);
  return {field, stamp};
}

}  // namespace vtx::test
