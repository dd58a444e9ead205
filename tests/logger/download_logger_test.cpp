// The logger download on virtual time against the simulated logger: which
// files it writes and what they hold, the markers between and after the data
// sets, full data sets, short replies, a missing port and a cancelled name.
#include <gtest/gtest.h>

#include <filesystem>

#include "logger/download_logger.h"
#include "ui/colors.h"
#include "tests/logger/logger_support.h"

namespace vtx {
namespace {

using test::At;
using test::FilesNamed;
using test::MessageWatch;
using test::ReadFileBytes;
using test::RecordBytes;
using test::ScenarioTest;
using test::World;

class Download : public ScenarioTest {};

// Types the base name; the download then runs to its key prompt, where the
// script ends.
void DownloadToKeyPrompt(World& w, const std::string& name = "run") {
  w.host.Type(name);
  w.host.PressEnter();
  EXPECT_THROW(DownloadLogger(w.ctx), test::ScriptEnded);
  EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos) << w.Row(25);
  EXPECT_FALSE(w.port.IsOpen());
}

// The progress line: data set number, six blanks, count.
std::string Progress(const World& w) { return w.Row(12, 37, 48); }

// "HTF" and n times "G": the whole download on the wire.
std::string DownloadCommands(int records) { return "HTF" + std::string(static_cast<std::size_t>(records - 1), 'G'); }

TEST_F(Download, TwoDataSetsGoToTwoFilesAndTheMarkersAreStoredNowhere) {
  World w;
  w.instrument.LoggerMemory() = {
      {At(".030", 9, 0), At(".045", 9, 5)},
      {{".012", "960705133000"}, {"/888", "960705133100"}, {"1.25", "050101235902"}},
  };
  w.instrument.SetSetPointCommand("D000000");  // no alarm checking
  DownloadToKeyPrompt(w);
  EXPECT_EQ(FilesNamed("RUN"), (std::vector<std::string>{"RUN.001", "RUN.002"}));
  EXPECT_EQ(ReadFileBytes("RUN.001"), RecordBytes(30, 96, 7, 4, 9, 0, 0) + RecordBytes(45, 96, 7, 4, 9, 5, 0));
  // A status is stored as its code times 1000; the year 05 is 1905.
  EXPECT_EQ(ReadFileBytes("RUN.002"), RecordBytes(12, 96, 7, 5, 13, 30, 0) + RecordBytes(54000, 96, 7, 5, 13, 31, 0) +
                                          RecordBytes(1250, 5, 1, 1, 23, 59, 2));
  // F, then G for .045, /III, .012, /888, 1.25 and /AAA.
  EXPECT_EQ(w.instrument.ReceivedBytes(), DownloadCommands(7));
  // The "/AAA" is counted on the progress line, not stored.
  EXPECT_EQ(Progress(w), "002      004");
  EXPECT_FALSE(std::filesystem::exists("ALARM.LOG"));
}

TEST_F(Download, AAAAsTheFirstRecordMeansNoDataInLoggerAndNoKeyPrompt) {
  World w;
  w.instrument.LoggerMemory() = {};
  MessageWatch messages(w);
  w.host.Type("run");
  w.host.PressEnter();
  const double started = w.host.Elapsed();
  DownloadLogger(w.ctx);  // returns without waiting for a key
  EXPECT_TRUE(messages.Saw("No Data in Logger"));
  EXPECT_FALSE(messages.Saw("Press Any Key To Continue"));
  EXPECT_GE(w.host.Elapsed() - started, 0.17 + 0.17 + 0.23 + 2.0);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "HTF");
  EXPECT_TRUE(FilesNamed("RUN").empty());
  EXPECT_FALSE(w.port.IsOpen());
  // The box is gone and the colours are back.
  EXPECT_EQ(w.FindRow("DataSet   Sample"), 0);
  EXPECT_EQ(w.ctx.screen.CurrentColors, BackgroundColors);
}

TEST_F(Download, TwoIIIInARowSkipAFileNumber) {
  World w;
  w.instrument.LoggerMemory() = {{At(".030", 9, 0)}, {}, {At(".040", 10, 0)}};
  MessageWatch messages(w);
  DownloadToKeyPrompt(w);
  EXPECT_EQ(FilesNamed("RUN"), (std::vector<std::string>{"RUN.001", "RUN.003"}));
  EXPECT_EQ(ReadFileBytes("RUN.001"), RecordBytes(30, 96, 7, 4, 9, 0, 0));
  EXPECT_EQ(ReadFileBytes("RUN.003"), RecordBytes(40, 96, 7, 4, 10, 0, 0));
  EXPECT_TRUE(messages.Saw("No Data in Memory"));
  EXPECT_EQ(test::WarningBeeps(w), 1);
}

TEST_F(Download, IIIFirstAndHLPLaterAreReadingsOfZeroButHLPFirstIsStatus60) {
  World w;
  w.instrument.LoggerMemory() = {{At("/III", 9, 0), At("/HLP", 9, 5), At(".030", 9, 10)}};
  DownloadToKeyPrompt(w);
  EXPECT_EQ(FilesNamed("RUN"), (std::vector<std::string>{"RUN.001"}));
  EXPECT_EQ(ReadFileBytes("RUN.001"), RecordBytes(0, 96, 7, 4, 9, 0, 0) + RecordBytes(0, 96, 7, 4, 9, 5, 0) +
                                          RecordBytes(30, 96, 7, 4, 9, 10, 0));

  World w2;
  w2.instrument.LoggerMemory() = {{At("/HLP", 9, 0), At("/HL,", 9, 5)}};
  DownloadToKeyPrompt(w2, "two");
  EXPECT_EQ(ReadFileBytes("TWO.001"), RecordBytes(60000, 96, 7, 4, 9, 0, 0) + RecordBytes(53000, 96, 7, 4, 9, 5, 0));
}

// n samples of .010, .011, ... one a minute from midnight of 4 July 1996,
// with the file bytes that they make.
struct Samples {
  SimLoggerDataSet Set;
  std::vector<std::string> Bytes;
};
Samples MinuteSamples(int n) {
  Samples s;
  for (int i = 0; i < n; ++i) {
    const int thousandths = 10 + i % 40;
    char field[8];
    std::snprintf(field, sizeof field, ".%03d", thousandths);
    s.Set.push_back(At(field, i / 60 % 24, i % 60));
    s.Bytes.push_back(RecordBytes(static_cast<unsigned>(thousandths), 96, 7, 4, static_cast<unsigned>(i / 60 % 24),
                                  static_cast<unsigned>(i % 60), 0));
  }
  return s;
}
std::string Joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string all;
  for (std::size_t i = from; i < to; ++i) all += parts[i];
  return all;
}

TEST_F(Download, AFullDataSetIsSavedAndTheRestGoesOnIntoTheNextFile) {
  World w;
  const Samples s = MinuteSamples(1500);
  w.instrument.LoggerMemory() = {s.Set, {At(".040", 23, 59)}};
  MessageWatch messages(w);
  DownloadToKeyPrompt(w);
  EXPECT_EQ(FilesNamed("RUN"), (std::vector<std::string>{"RUN.001", "RUN.002", "RUN.003"}));
  EXPECT_EQ(ReadFileBytes("RUN.001"), Joined(s.Bytes, 0, 1022));
  EXPECT_EQ(ReadFileBytes("RUN.002"), Joined(s.Bytes, 1022, 1500));
  EXPECT_EQ(ReadFileBytes("RUN.003"), RecordBytes(40, 96, 7, 4, 23, 59, 0));
  // Every record was asked for: 1500 samples, /III, one sample, /AAA.
  EXPECT_EQ(w.instrument.ReceivedBytes(), DownloadCommands(1503));
  EXPECT_FALSE(messages.Saw("No Data in Memory"));
  EXPECT_EQ(test::WarningBeeps(w), 0);
}

TEST_F(Download, TheProgressLineCountsTheNextFileFrom001) {
  World w;
  w.instrument.LoggerMemory() = {MinuteSamples(1025).Set};
  w.instrument.Faults().RecordsBeforeShort = 1023;  // the download stops after the 1023rd
  DownloadToKeyPrompt(w);
  EXPECT_EQ(Progress(w), "002      001");
  EXPECT_EQ(FilesNamed("RUN"), (std::vector<std::string>{"RUN.001", "RUN.002"}));
  EXPECT_EQ(ReadFileBytes("RUN.002").size(), 6u);
}

// A marker right after a full data set ends that set as if it had ended
// there: no empty save, no skipped number.
struct FullSetCase {
  std::string Name;
  std::vector<SimLoggerDataSet> Memory;
  std::vector<std::string> Files;
};
void PrintTo(const FullSetCase& c, std::ostream* os) { *os << c.Name; }

class DownloadAfterAFullSet : public Download, public ::testing::WithParamInterface<FullSetCase> {};

TEST_P(DownloadAfterAFullSet, ContinuesWithoutAnEmptySave) {
  World w;
  w.instrument.LoggerMemory() = GetParam().Memory;
  MessageWatch messages(w);
  DownloadToKeyPrompt(w);
  EXPECT_EQ(FilesNamed("RUN"), GetParam().Files);
  EXPECT_EQ(ReadFileBytes("RUN.001"), Joined(MinuteSamples(1022).Bytes, 0, 1022));
  EXPECT_FALSE(messages.Saw("No Data in Memory"));
  EXPECT_EQ(test::WarningBeeps(w), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, DownloadAfterAFullSet,
    ::testing::Values(FullSetCase{"III", {MinuteSamples(1022).Set, {At(".040", 23, 0)}}, {"RUN.001", "RUN.002"}},
                      FullSetCase{"AAA", {MinuteSamples(1022).Set}, {"RUN.001"}}),
    [](const auto& info) { return info.param.Name; });

TEST_F(Download, AShortRecordReplyEndsTheDownloadAndKeepsWhatCame) {
  World w;
  w.instrument.LoggerMemory() = {{At(".030", 9, 0), At(".031", 9, 5), At(".032", 9, 10), At(".033", 9, 15)}};
  w.instrument.Faults().RecordsBeforeShort = 3;
  MessageWatch messages(w);
  DownloadToKeyPrompt(w);
  EXPECT_TRUE(messages.Saw("No Data Received"));
  EXPECT_EQ(ReadFileBytes("RUN.001"), RecordBytes(30, 96, 7, 4, 9, 0, 0) + RecordBytes(31, 96, 7, 4, 9, 5, 0) +
                                          RecordBytes(32, 96, 7, 4, 9, 10, 0));
  EXPECT_EQ(w.instrument.ReceivedBytes(), "HTFGGG");
}

TEST_F(Download, AShortReplyToFGoesOnWithG) {
  World w;
  w.instrument.LoggerMemory() = {{At(".030", 9, 0), At(".031", 9, 5)}};
  w.instrument.Faults().RecordsBeforeShort = 0;
  MessageWatch messages(w);
  DownloadToKeyPrompt(w);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "HTFG");
  EXPECT_TRUE(messages.Saw("No Data Received"));
  // Nothing was collected, so nothing is saved (and no empty save is tried).
  EXPECT_FALSE(messages.Saw("No Data in Memory"));
  EXPECT_TRUE(FilesNamed("RUN").empty());
}

TEST_F(Download, ALateLoggerIsNotWaitedForBeyondTheFixedWaits) {
  World w;
  w.instrument.Faults().LoggerReplyDelay = 1.0;
  w.host.Type("run");
  w.host.PressEnter();
  const double started = w.host.Elapsed();
  EXPECT_THROW(DownloadLogger(w.ctx), test::ScriptEnded);
  // H, T, F and G with their waits (on whole clock ticks) and the 2 s of
  // "No Data Received"; the late replies change nothing.
  EXPECT_LT(w.host.Elapsed() - started, 0.22 + 0.22 + 0.28 + 0.28 + 2.06 + 0.1);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "HTFG");
  EXPECT_TRUE(FilesNamed("RUN").empty());
}

TEST_F(Download, AMissingPortShowsTheProbeBoxAndTouchesNoFile) {
  World w;
  w.instrument.SetPlugged(false);
  w.host.Type("run");
  w.host.PressEnter();
  EXPECT_THROW(DownloadLogger(w.ctx), test::ScriptEnded);  // the probe box waits for its key
  EXPECT_NE(w.Row(11).find("No Response On ComPort #2"), std::string::npos);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "");
  EXPECT_TRUE(FilesNamed("RUN").empty());
  EXPECT_FALSE(std::filesystem::exists("ALARM.LOG"));
}

// Counts the opens of the world's simulated port.
class CountingPort : public SerialPort {
 public:
  SerialPort* Inner = nullptr;
  int Opens = 0;
  ErrorNumber Open(char digit) override { return ++Opens, Inner->Open(digit); }
  void Close() override { Inner->Close(); }
  bool IsOpen() const override { return Inner->IsOpen(); }
  ErrorNumber Write(const std::string& bytes) override { return Inner->Write(bytes); }
  int Available() override { return Inner->Available(); }
  std::string Read(int count) override { return Inner->Read(count); }
};

TEST_F(Download, CancellingTheNameEntryOpensNoPort) {
  CountingPort counting;
  World w(&counting);
  counting.Inner = &w.port;
  w.host.Type("run");
  w.host.PressEsc();
  DownloadLogger(w.ctx);
  EXPECT_EQ(counting.Opens, 0);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "");
  EXPECT_FALSE(w.host.KeysLeft());
  EXPECT_TRUE(FilesNamed("RUN").empty());
}

}  // namespace
}  // namespace vtx
