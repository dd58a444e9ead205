// The PDF of a week's survey: vtx-report over seven files of one-minute
// readings with shifts of 08:00+8, the three limits and an info file, from
// reading the files to the PDF put in place (synced) on a disk.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench/report_week.h"
#include "platform/files/linux_files.h"
#include "report/report_run.h"
#include "tests/support/temp_directory.h"

namespace vtx {
namespace {

void BM_WeekReportPdf(benchmark::State& state) {
  test::TempDirectory scratch(test::TempDirectory::Enter::Yes, test::TempDirectory::Medium::Disk);
  std::vector<std::string> names;
  if (!bench::WriteReportWeek(scratch.Path(), names)) {
    state.SkipWithError("the week's files could not be written");
    return;
  }
  std::vector<std::string> args = bench::WeekReportOptions();
  args.insert(args.end(), {"-o", "week.pdf"});
  args.insert(args.end(), names.begin(), names.end());
  LinuxFiles files;
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunReport(args, files, {Paper::A4, "bench"}, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
}
BENCHMARK(BM_WeekReportPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace vtx
