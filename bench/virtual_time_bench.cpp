// In-process figures on the scenario world: a week of one-minute sampling on
// virtual time (the file double leaves the syncs out), the 1500-record table
// with its summaries, and, apart, what the synced replace of a full data file
// costs on this machine's disk, the one cost the virtual week leaves out.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "records/data_record.h"
#include "data/text_display.h"
#include "platform/files/linux_files.h"
#include "tests/operate/auto_sample_support.h"

namespace vtx {
namespace {

using namespace test;

// A fresh current directory for each iteration's files; the synced saves go
// to a disk, not to memory.
using Scratch = TempDirectory;

void BM_WeekAtOneMinute(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    World w;
    PrepareGraphics(w);
    w.instrument.SetReadingDelay(0.5);
    w.host.SetTime(2026, 12, 22, 12, 0, 0);
    TypeAnswers(w, {.Interval = "1", .Summary = "0", .Period = "week"});
    w.host.PressAtElapsed(7 * 86400.0 - 30, Key::Ascii(ascii::Esc));
    state.ResumeTiming();
    RunUntilStopped(w);
    state.PauseTiming();
    if (DataFiles().size() != 7) state.SkipWithError("the week did not fill its seven files");
    state.ResumeTiming();
  }
  state.counters["readings"] = 10080;
}
BENCHMARK(BM_WeekAtOneMinute)->Unit(benchmark::kMillisecond)->Iterations(1);

DataSet FullSet() {
  DataSet set(FilesMenuCapacity);
  for (int n = 1; n <= FilesMenuCapacity; ++n) {
    DataRecord& r = set.Records[static_cast<std::size_t>(n)];
    const int minute = n - 1;
    r = RecordOf(Level((5 + (n * 37) % 90) / 1000.0), {7, 5 + minute / 1440, 1996}, {minute / 60 % 24, minute % 60, 0});
  }
  set.Count = FilesMenuCapacity;
  return set;
}

// The table at 1 min with its summaries, paged from the first line to the
// last and closed.
void BM_TableOf1500WithSummaries(benchmark::State& state) {
  const DataSet set = FullSet();
  for (auto _ : state) {
    state.PauseTiming();
    World w;
    w.ctx.pump.SetRenderer({});
    w.host.Type("1");
    w.host.PressEnter();
    for (int i = 0; i < 130; ++i) w.host.Press(Key::Extended(scan::PgDn));
    w.host.PressEsc();
    state.ResumeTiming();
    try {
      ShowDataText(w.ctx, set, "SET.001");
    } catch (const ScriptEnded&) {
    }
    if (w.host.KeysLeft()) state.SkipWithError("the table did not take every key");
  }
}
BENCHMARK(BM_TableOf1500WithSummaries)->Unit(benchmark::kMillisecond);

// One synced replace of a full data file (write, fsync, rename, directory
// fsync), as a run does after every reading once its file is full.
void BM_SyncedSaveOf1500Records(benchmark::State& state) {
  TempDirectory scratch(TempDirectory::Enter::Yes, TempDirectory::Medium::Disk);
  const std::string bytes = EncodeRecords(FullSet(), FilesMenuCapacity);
  LinuxFiles files;
  for (auto _ : state) {
    ReplaceResult r = files.ReplaceWhole("RUN.001", bytes);
    if (r.Error) state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SyncedSaveOf1500Records)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace vtx

BENCHMARK_MAIN();
