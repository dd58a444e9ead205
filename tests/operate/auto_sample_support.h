// Driving a whole sampling run by keys on the virtual host, and reading back
// what it left: data files, ALARM.LOG, wire bytes and the graph screen.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "records/data_record.h"
#include "operate/auto_sample.h"
#include "tests/operate/graph_text.h"
#include "tests/support/world.h"
#include "util/date_codec.h"

namespace vtx::test {

struct RunAnswers {
  std::string Name = "run";
  std::string Interval = "5";
  std::string Summary = "5";
  std::string Period = "hour";
  std::string Alarm = "0";
};

// A world with an EGA screen whose modes can all be set.
inline void PrepareGraphics(World& w) {
  // The terminal picture of the graph is not read here; building it at every
  // wait would cost most of a long run.
  w.ctx.pump.SetRenderer({});
  w.ctx.GraphicsAdapter = GraphicsCard::Ega;
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
}

// The file name, the four questions and their ENTERs, typed at once.
inline void TypeAnswers(World& w, const RunAnswers& a) {
  for (const std::string* answer : {&a.Name, &a.Interval, &a.Summary, &a.Period, &a.Alarm}) {
    w.host.Type(*answer);
    w.host.PressEnter();
  }
}

// Runs until the script ends (the halted state waits for a key that never
// comes) or the time limit; the exception that stopped it is swallowed.
inline void RunUntilStopped(World& w) {
  try {
    AutoSampleRun(w.ctx);
  } catch (const ScriptEnded&) {
  } catch (const TimeLimitReached&) {
  }
}

struct StoredRecord {
  double Value;
  CalendarDate Date;
  ClockTime Time;
};

inline std::vector<StoredRecord> ReadRecords(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  DataSet set(static_cast<int>(bytes.size() / RecordBytes) + 1);
  DecodeRecords(bytes, set);
  std::vector<StoredRecord> out;
  for (int i = 1; i <= set.Count; ++i) {
    const DataRecord& r = set.Records[static_cast<std::size_t>(i)];
    out.push_back({DecodeReading(r.Value), RecordDate(r), RecordTime(r)});
  }
  return out;
}

inline std::string HhMm(const StoredRecord& r) { return FormatTime(r.Time).substr(0, 5); }

// The data files in the current directory, sorted by name.
inline std::vector<std::string> DataFiles(const std::string& base = "RUN") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().stem() == base) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline int CountByte(const std::string& bytes, std::uint8_t b) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), static_cast<char>(b)));
}

}  // namespace vtx::test
