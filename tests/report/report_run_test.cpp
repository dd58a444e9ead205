// The vtx-report command in a folder of its own: usage errors, files that
// are missing, damaged or empty (no report at all, exit 1), the JSON, the
// unit of CONFIG.DAT, where the PDF goes and what it never replaces, and the
// alarm events of the span.
#include "report/report_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "bench/report_week.h"
#include "platform/files/linux_files.h"
#include "records/alarm_log_line.h"
#include "tests/report/pdf_reader.h"
#include "tests/report/report_fixtures.h"
#include "tests/support/config_bytes.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_files.h"

namespace vtx {
namespace {

using test::EveryMinute;
using test::FileBytes;
using test::TempDirectory;

// The temporary stream lives until the semicolon, so the bytes are flushed and the file closed
// before a following Run opens it. Binary mode keeps record bytes and the \r\n of log lines as
// given, and a file already there is truncated, which lets a test write the same name twice.
void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// Takes the whole file as bytes through the stream buffer. A file that cannot be opened gives an
// empty string and no failure of its own, so compare the result with something that is not empty.
std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One reading a minute from 14:00 to 15:59: .03 until 14:29, .08 from 14:30 to 14:44, .04 from
// 14:45. The sum is 30 x .03 + 15 x .08 + 75 x .04 = 5.1, so the mean over the 120 sampled minutes
// is 0.0425 and over eight hours 5.1 / 480 = 0.010625. Many expected figures below rest on these
// values; a change here means working them all out again.
std::vector<DataRecord> TwoHours() {
  std::vector<double> values(30, 0.03);
  values.insert(values.end(), 15, 0.08);
  values.insert(values.end(), 75, 0.04);
  return EveryMinute({2026, 6, 22, 14, 0, 0}, values);
}

// Calls the report in this process with string streams for its two outputs, so status, output and
// messages can be compared exactly and file errors can be made to order. The tests name their
// files relatively and count what is left in ".", so the temporary folder has to be the working
// folder while they run.
class ReportRun : public ::testing::Test {
 protected:
  // Each call replaces out_ and err_, so a check speaks of the latest run alone; a test that
  // compares two runs must copy out_ first, as the one on repeated records does. The version is a
  // made-up 9.8.7, which keeps the expected text independent of the real version.
  int Run(const std::vector<std::string>& args, Paper paper = Paper::A4) {
    std::ostringstream o, e;
    const int status = RunReport(args, files_, {paper, "9.8.7"}, o, e);
    out_ = o.str();
    err_ = e.str();
    return status;
  }
  // Declared first, so it is made before the other members and destroyed after them: the folder is
  // there for as long as files_ is.
  TempDirectory dir_;
  // One object serves all the runs of a test. Its call counts add up from run to run, and a test
  // reads the count before the run it means to judge.
  test::TestFiles files_;
  std::string out_, err_;
};

// Args is handed to the command as it stands. Message is a part of the expected error text,
// searched for and not compared whole, so different cases can pin different parts of one message.
struct UsageCase {
  const char* Name;
  std::vector<std::string> Args;
  const char* Message;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// struct is shown as a dump of its bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.Name; }

// Adds parameters to a fixture that already derives from ::testing::Test. WithParamInterface does
// that alone, where TestWithParam would bring in a second Test base.
class ReportUsage : public ReportRun, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ReportUsage, IsRefusedWithStatus2AndNothingWritten) {
  // A good data file is there in every case, so the refusal can come only from the arguments and a
  // PDF made by mistake would show up beside it.
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run(GetParam().Args), 2);
  EXPECT_NE(err_.find(GetParam().Message), std::string::npos) << err_;
  EXPECT_NE(err_.find("usage: vtx-report"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists("RUN.001.pdf"));
}

// The values cover both spellings, "--limit X" and "--limit=X". The number must use up the whole
// text (.05mg is refused) and be finite: inf and nan are refused though the usual C conversions
// accept them. For --interval both 0 and 61 lie just outside the range 1 to 60. The name function
// must give each case a unique name of letters, digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportUsage,
    ::testing::Values(UsageCase{"NoFile", {"--json"}, "no data file named"},
                      UsageCase{"LimitZero", {"--limit", "0", "RUN.001"}, "--limit must be a number above 0"},
                      UsageCase{"LimitNotANumber", {"--limit", "high", "RUN.001"}, "--limit must be a number above 0"},
                      UsageCase{"LimitWithTrailingText", {"--limit=.05mg", "RUN.001"}, "above 0 in the unit"},
                      UsageCase{"LimitNegative", {"--limit", "-0.05", "RUN.001"}, "--limit must be"},
                      UsageCase{"LimitNotFinite", {"--limit", "inf", "RUN.001"}, "--limit must be"},
                      UsageCase{"LimitWithoutValue", {"RUN.001", "--limit"}, "--limit needs a value"},
                      UsageCase{"IntervalZero", {"--interval", "0", "RUN.001"}, "--interval must be a whole number"},
                      UsageCase{"IntervalPastAnHour", {"--interval", "61", "RUN.001"}, "from 1 to 60"},
                      UsageCase{"IntervalFraction", {"--interval", "7.5", "RUN.001"}, "from 1 to 60: 7.5"},
                      UsageCase{"PaperUnknown", {"--paper", "b5", "RUN.001"}, "--paper must be a4 or letter"},
                      UsageCase{"UnknownOption", {"--pdf", "RUN.001"}, "unknown option --pdf"},
                      UsageCase{"TwaZero", {"--twa", "0", "RUN.001"}, "--twa must be a number above 0"},
                      UsageCase{"StelNotFinite", {"--stel=nan", "RUN.001"}, "--stel must be a number above 0"},
                      UsageCase{"CeilingWithoutValue", {"RUN.001", "--ceiling"}, "--ceiling needs a value"},
                      UsageCase{"StandardUnknown", {"--standard", "osha", "RUN.001"}, "--standard must be acgih"},
                      UsageCase{"StandardWithoutShift",
                                {"--standard", "niosh", "RUN.001"},
                                "--standard niosh needs the shift, such as --shift 08:00+10"},
                      UsageCase{"ShiftOfNoHours", {"--shift", "08:00+0", "RUN.001"}, "--shift must be HH:MM+H"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReportRun, HelpAndVersionOnStandardOutput) {
  EXPECT_EQ(Run({"--help"}), 0);
  // rfind with position 0 can match only at the start, so this checks a prefix: nothing may be
  // printed before the usage line.
  EXPECT_EQ(out_.rfind("usage: vtx-report [--limit L]", 0), 0u) << out_;
  EXPECT_NE(out_.find("--paper a4|letter"), std::string::npos);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out_, "vtx-report 9.8.7\n");
  EXPECT_EQ(err_, "");
}

TEST_F(ReportRun, JsonOnStandardOutputWithoutAPdf) {
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run({"--json", "--limit", ".05", "RUN.001"}), 0) << err_;
  // The figures are 5.1 / 120 = 0.0425 and 5.1 / 480 = 0.010625, then .08 for the fifteen minutes
  // from 14:30, which fill the 15-minute window exactly. The text is matched and not the numbers,
  // so the order of the keys and the shortest form of each number (0.08, not 0.0800) are part of
  // what is tested.
  EXPECT_NE(out_.find(R"("twa_sampled":0.0425,"twa_8h":0.010625,"max_15min_average":0.08,"peak":0.08,)"),
            std::string::npos)
      << out_;
  EXPECT_EQ(out_.back(), '\n');
  EXPECT_EQ(err_, "");
  EXPECT_FALSE(std::filesystem::exists("RUN.001.pdf"));
}

// Every file named is read before anything is worked out: one that cannot
// be read, or is cut short, leaves no report at all.
TEST_F(ReportRun, AMissingOrDamagedFileMakesNoReport) {
  Write("RUN.001", FileBytes(TwoHours()));
  // 120 records of 6 bytes are 720 bytes; three more make 723, so the broken record starts at
  // offset 720, as the message below must say.
  Write("RUN.002", FileBytes(TwoHours()) + "\x01\x02\x03");
  // A folder with the name of a data file: it exists, so it must be told apart from a missing
  // file.
  std::filesystem::create_directory("RUN.003");
  // The good file comes first and the three bad ones after it. All three must be named in one run,
  // so reading may not stop at the first failure.
  EXPECT_EQ(Run({"--json", "-o", "out.pdf", "RUN.001", "GONE.001", "RUN.002", "RUN.003"}), 1);
  EXPECT_NE(err_.find("vtx-report: GONE.001: no such file\n"), std::string::npos) << err_;
  EXPECT_NE(err_.find("vtx-report: RUN.002: damaged: its length, 723 bytes, is not a multiple of 6; the record at "
                      "offset 720 is cut short\n"),
            std::string::npos)
      << err_;
  EXPECT_NE(err_.find("vtx-report: RUN.003: not a regular file\n"), std::string::npos) << err_;
  EXPECT_NE(err_.find("no report made"), std::string::npos);
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists("out.pdf"));
}

// An empty file is a download or a run that went wrong: beside good files
// as much as alone, it leaves no report, and each one is named.
TEST_F(ReportRun, AnEmptyFileMakesNoReportBesideGoodOnesOrAlone) {
  Write("RUN.001", FileBytes(TwoHours()));
  Write("EMPTY.001", "");
  Write("EMPTY.002", "");
  EXPECT_EQ(Run({"--json", "-o", "out.pdf", "RUN.001", "EMPTY.001"}), 1);
  // Compared whole, so the good RUN.001 may not be mentioned and nothing else may be said.
  EXPECT_EQ(err_, "vtx-report: EMPTY.001: empty: it holds no record\nvtx-report: no report made\n");
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists("out.pdf"));
  EXPECT_EQ(Run({"--limit", ".05", "EMPTY.001", "EMPTY.002"}), 1);
  EXPECT_EQ(err_,
            "vtx-report: EMPTY.001: empty: it holds no record\nvtx-report: EMPTY.002: empty: it holds no record\n"
            "vtx-report: no report made\n");
  EXPECT_FALSE(std::filesystem::exists("EMPTY.001.pdf"));
}

// Ninety minutes of .080, every one above a limit of .05.
std::vector<DataRecord> NinetyMinutesHigh() {
  return EveryMinute({2026, 6, 22, 9, 0, 0}, std::vector<double>(90, 0.08));
}

// Takes out the two members that may rightly differ between one copy and several, each with its
// trailing comma, so that what is left can be compared as text. The list of files is matched up to
// the first closing bracket, so a file name holding one would break the pattern.
std::string WithoutFilesAndRepeats(const std::string& json) {
  return std::regex_replace(json, std::regex(R"("files":\[[^\]]*\],|"duplicates_dropped":[0-9]+,)"), "");
}

// A logger downloaded twice, or one file named twice, is still one survey:
// the figures of one copy, and the repeats said.
TEST_F(ReportRun, RepeatedRecordsGiveTheFiguresOfOneCopyAndAreCounted) {
  const std::vector<DataRecord> all = NinetyMinutesHigh();
  Write("RUN.001", FileBytes(all));
  // The two downloads overlap: records 0 to 59 and records 30 to 89. Together they hold all 90,
  // with 30 to 59 held twice.
  Write("DL.001", FileBytes({all.begin(), all.begin() + 60}));
  Write("DL.002", FileBytes({all.begin() + 30, all.end()}));
  ASSERT_EQ(Run({"--json", "--limit", ".05", "RUN.001"}), 0) << err_;
  // Kept as the yardstick for the loop, since the next Run overwrites out_.
  const std::string one = out_;
  EXPECT_NE(one.find(R"("duplicates_dropped":0,)"), std::string::npos) << one;
  EXPECT_NE(one.find(R"("sampled_minutes":90,)"), std::string::npos) << one;
  EXPECT_NE(one.find(R"("minutes_above_limit":90})"), std::string::npos) << one;
  // One file named twice repeats all its 90 records; the two downloads repeat the 30 they share.
  for (const auto& [names, dropped] : {std::pair{std::vector<std::string>{"RUN.001", "RUN.001"}, 90},
                                       std::pair{std::vector<std::string>{"DL.001", "DL.002"}, 30}}) {
    std::vector<std::string> args = {"--json", "--limit", ".05", "-o", "twice.pdf"};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_EQ(Run(args), 0) << names[0] << " " << err_;
    // With the files and the count of repeats taken out, the rest must be the same to the
    // character, so a repeat may not add to the sampled minutes, the averages or the minutes above
    // the limit.
    EXPECT_EQ(WithoutFilesAndRepeats(out_), WithoutFilesAndRepeats(one)) << names[0];
    EXPECT_NE(out_.find("\"duplicates_dropped\":" + std::to_string(dropped) + ","), std::string::npos) << out_;
    EXPECT_TRUE(std::regex_search(test::PdfText("twice.pdf"),
                                  std::regex("Duplicates dropped +" + std::to_string(dropped) + "\n")))
        << test::PdfText("twice.pdf");
  }
}

TEST_F(ReportRun, TheSameMomentWithAnotherReadingMakesNoReport) {
  const std::vector<DataRecord> all = NinetyMinutesHigh();
  // Ten records from 09:50 to 09:59, nine of them equal to those in A.001. These nine are plain
  // repeats; the one changed below must be enough to stop the report.
  std::vector<DataRecord> other(all.begin() + 50, all.begin() + 60);
  other[3].Value = EncodeReading(0.01);  // 09:53
  Write("A.001", FileBytes(NinetyMinutesHigh()));
  Write("B.001", FileBytes(other));
  EXPECT_EQ(Run({"--json", "-o", "out.pdf", "A.001", "B.001"}), 1);
  // Offsets are the record's index times 6: 09:53 is record 53 of A.001, at 318, and record 3 of
  // B.001, at 18.
  EXPECT_EQ(err_,
            "vtx-report: A.001 and B.001: conflict: both hold a record of 2026-06-22T09:53:00 with different "
            "readings (0.080 at offset 318 in A.001, 0.010 at offset 18 in B.001); no report made\n");
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists("out.pdf"));

  // The same clash inside one file: a copy of the 09:10 record (index 10, offset 60) is put after
  // the 90 others (index 90, offset 540). Its value is a status and not a concentration, so a
  // status against a reading counts as a conflict too, and the message has to word the two
  // differently.
  std::vector<DataRecord> within = NinetyMinutesHigh();
  within.push_back(within[10]);
  within.back().Value = EncodeReading(static_cast<int>(Status::HighLimit));
  Write("C.001", FileBytes(within));
  EXPECT_EQ(Run({"--json", "C.001"}), 1);
  EXPECT_EQ(err_,
            "vtx-report: C.001: conflict: two records of 2026-06-22T09:10:00 with different readings (0.080 at "
            "offset 60, status 53 at offset 540); no report made\n");
}

// Month to Minute are the impossible parts as they are packed into the record. Stored is how the
// message must print them back, so the reader sees what the file holds and not a corrected date.
struct ImpossibleCase {
  const char* Name;
  int Month, Day, Year, Hour, Minute;
  const char* Stored;
};
void PrintTo(const ImpossibleCase& c, std::ostream* os) { *os << c.Name << " (" << c.Stored << ")"; }

// The same joining of fixture and parameter as ReportUsage, here for damaged records.
class ReportImpossibleDates : public ReportRun, public ::testing::WithParamInterface<ImpossibleCase> {};

// A date or time the calendar does not have is a damaged record, not a
// moment to be shifted to: ten good minutes with the sixth record bad.
TEST_P(ReportImpossibleDates, MakeTheFileDamaged) {
  const ImpossibleCase& c = GetParam();
  std::vector<DataRecord> records = EveryMinute({2026, 6, 22, 10, 0, 0}, std::vector<double>(10, 0.03));
  // The bad date and time go into a record in the middle, at index 5 and so offset 30. Both fields
  // are set in every case, the sound one to a valid value, so one part alone is at fault.
  records[5].Date = static_cast<std::int16_t>(PackDate(c.Month, c.Day, c.Year));
  records[5].Time = static_cast<std::int16_t>(PackTime(c.Hour, c.Minute, 0));
  Write("RUN.001", FileBytes(TwoHours()));
  Write("BAD.001", FileBytes(records));
  // RUN.001 is good and is read first; a bad record in the second file must still stop the whole
  // report.
  EXPECT_EQ(Run({"--json", "-o", "out.pdf", "RUN.001", "BAD.001"}), 1);
  EXPECT_EQ(err_, std::string("vtx-report: BAD.001: damaged: the record at offset 30 has a date or time that does "
                              "not exist (stored as ") +
                      c.Stored + ")\nvtx-report: no report made\n");
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists("out.pdf"));
}

// February 29 of 2026 needs the leap-year rule and not just the greatest length of the month; the
// test after this one holds the opposite, a February 29 that must be accepted.
INSTANTIATE_TEST_SUITE_P(Cases, ReportImpossibleDates,
                         ::testing::Values(ImpossibleCase{"Month13", 13, 1, 2026, 10, 5, "13/01/26 10:05:00"},
                                           ImpossibleCase{"February31", 2, 31, 2026, 10, 5, "02/31/26 10:05:00"},
                                           ImpossibleCase{"February29OfACommonYear", 2, 29, 2026, 10, 5,
                                                          "02/29/26 10:05:00"},
                                           ImpossibleCase{"Hour25", 6, 22, 2026, 25, 5, "06/22/26 25:05:00"},
                                           ImpossibleCase{"Minute61", 6, 22, 2026, 10, 61, "06/22/26 10:61:00"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReportRun, RandomBytesAreDamagedAndALeapDayIsNot) {
  std::string noise;
  std::uint32_t state = 12345;
  // A fixed start value gives the same 600 bytes on every run. 600 is a multiple of 6, so the
  // length passes as 100 whole records and the refusal has to come from what the records hold. The
  // top byte of the state is taken because the low bits of such a generator repeat after short
  // cycles.
  for (int i = 0; i < 600; ++i) {
    state = state * 1664525u + 1013904223u;
    noise += static_cast<char>(state >> 24);
  }
  Write("NOISE.001", noise);
  EXPECT_EQ(Run({"--json", "NOISE.001"}), 1);
  EXPECT_NE(err_.find("vtx-report: NOISE.001: damaged: the record at offset "), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  // Twenty minutes from 23:50 on a real leap day run over midnight, so the last reading is at
  // 00:09 on March 1 and not on February 29 or 30.
  Write("LEAP.001", FileBytes(EveryMinute({2028, 2, 29, 23, 50, 0}, std::vector<double>(20, 0.03))));
  EXPECT_EQ(Run({"--json", "LEAP.001"}), 0) << err_;
  EXPECT_NE(out_.find(R"("first":"2028-02-29T23:50:00","last":"2028-03-01T00:09:00")"), std::string::npos) << out_;
}

// No data file the program or the logger writes is longer than a sampling
// run's 1500 records: a longer one is refused by its length, unread.
TEST_F(ReportRun, AFileLongerThanAnyDataFileIsRefusedUnread) {
  // One record more than the limit: the first 1500 make 9000 bytes, which must pass, and all 1501
  // make 9006, which must not. The pair pins the boundary from both sides.
  const std::vector<DataRecord> day = EveryMinute({2026, 6, 22, 0, 0, 0}, std::vector<double>(1501, 0.01));
  Write("FULL.001", FileBytes({day.begin(), day.begin() + 1500}));
  EXPECT_EQ(Run({"--json", "FULL.001"}), 0) << err_;
  EXPECT_NE(out_.find(R"("readings":1500,)"), std::string::npos);
  Write("LONG.001", FileBytes(day));
  EXPECT_EQ(Run({"--json", "LONG.001"}), 1);
  EXPECT_EQ(err_,
            "vtx-report: LONG.001: damaged: its length, 9006 bytes, is more than any data file holds (9000 "
            "bytes, 1500 records); not read\nvtx-report: no report made\n");

  // Two gigabytes with no blocks behind them: judged by the length alone.
  std::ofstream("HUGE.001").close();
  std::filesystem::resize_file("HUGE.001", std::uintmax_t{2} << 30);
  // The runs above have already read files, so the count is taken here and compared after the next
  // run. An unchanged count shows that the length alone decided, which the message could not
  // prove.
  const int readsBefore = files_.Calls(FileCall::Read);
  EXPECT_EQ(Run({"--json", "HUGE.001"}), 1);
  EXPECT_EQ(files_.Calls(FileCall::Read), readsBefore) << "the file was read";
  EXPECT_EQ(err_,
            "vtx-report: HUGE.001: damaged: its length, 2147483648 bytes, is more than any data file holds "
            "(9000 bytes, 1500 records); not read\nvtx-report: no report made\n");
}

// Why the PDF could not be put in place, in words; and nothing of it left.
TEST_F(ReportRun, APdfThatCannotBeWrittenSaysWhy) {
  // Three ways to fail, each with its own words: a real missing folder, then two errors injected
  // through files_. Injected errors give the same result whoever runs the test, where real
  // permissions would not stop root.
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run({"-o", "nowhere/r.pdf", "RUN.001"}), 1);
  EXPECT_EQ(err_, "vtx-report: nowhere/r.pdf: cannot be written (no such folder)\n");
  files_.FailNth(FileCall::Create, 1, EACCES);
  EXPECT_EQ(Run({"-o", "r.pdf", "RUN.001"}), 1);
  EXPECT_EQ(err_, "vtx-report: r.pdf: cannot be written (permission denied)\n");
  // Here the file has been created before the write fails, so this is the case that shows whether
  // the unfinished output is cleared away; the listing below must hold the data file alone.
  files_.FailNth(FileCall::Write, 1, EFBIG);
  EXPECT_EQ(Run({"-o", "r.pdf", "RUN.001"}), 1);
  EXPECT_EQ(err_,
            "vtx-report: r.pdf: cannot be written (no room: the disk is full, or the file would pass the "
            "file-size limit)\n");
  files_.ClearFaults();
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"RUN.001"});
}

TEST_F(ReportRun, TheUnitIsTheConfiguredInstrumentsWhateverTheCaseOfItsName) {
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run({"--json", "RUN.001"}), 0);
  EXPECT_NE(out_.find(R"("unit":"mg/m3")"), std::string::npos) << out_;  // no CONFIG.DAT
  // A default configuration with only the instrument type set; type 548 is one whose unit is ppm.
  // The first run, with no configuration in the folder, gives mg/m3, so the change of unit can
  // come only from this file.
  const auto bytes = test::WithInstrumentType(ConfigRecord{}, 548).ToBytes();
  // Written in lower case, while another test uses CONFIG.DAT: on a file system that tells the
  // cases apart, both spellings must be found.
  Write("config.dat", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Run({"--json", "RUN.001"}), 0);
  EXPECT_NE(out_.find(R"("unit":"ppm")"), std::string::npos) << out_;
}

TEST_F(ReportRun, TheJsonHoldsTheLimitsInForceAndARowPerShift) {
  Write("RUN.001", FileBytes(TwoHours()));  // 14:00 to 16:00: .03, 15 minutes of .08, .04
  // The shift runs from 14:30 to 16:30 and takes in the 90 readings from 14:30 to 15:59. Their sum
  // is 15 x .08 + 75 x .04 = 4.2, and over the 120 minutes of the shift, not the 90 sampled, that
  // is 0.035. Three times the TWA limit is .075, passed by the 15 minutes of .08; five times is
  // .125, reached by none. One excursion has no gap to another, hence null.
  EXPECT_EQ(Run({"--json", "--shift", "14:30+2", "--twa", ".025", "--stel=.075", "--ceiling", ".1", "RUN.001"}), 0)
      << err_;
  EXPECT_NE(
      out_.find(
          R"("peak_time":"2026-06-22T14:30:00","limits":{"twa":0.025,"stel":0.075,"ceiling":0.1,"shift":"14:30+2",)"
          R"("standard":null},"shifts":[{"start":"2026-06-22T14:30:00","end":"2026-06-22T16:30:00",)"
          R"("sampled_minutes":90,"twa_shift":0.035,"max_15min_average":0.08,"stel_excursions":1,)"
          R"("stel_shortest_gap_minutes":null,"peak":0.08,"peak_time":"2026-06-22T14:30:00",)"
          R"("minutes_at_or_above_ceiling":0,"minutes_at_or_above_3x_twa":15,)"
          R"("readings_at_or_above_5x_twa":0,)"
          R"("verdicts":{"twa":"fail","stel":"fail","ceiling":"pass","excursion":"pass"}}],"info":null,"limit":null})"
          "\n"),
      std::string::npos)
      << out_;
  // Without the options: the calendar day, nothing judged.
  EXPECT_EQ(Run({"--json", "RUN.001"}), 0) << err_;
  EXPECT_NE(out_.find(R"("limits":{"twa":null,"stel":null,"ceiling":null,"shift":null,"standard":null},)"
                      R"("shifts":[{"start":"2026-06-22T00:00:00","end":"2026-06-23T00:00:00",)"),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find(R"("verdicts":{"twa":"n/a","stel":"n/a","ceiling":"n/a","excursion":"n/a"})"), std::string::npos);
  // Without a STEL the member is left out of the row altogether, while the verdict for it stays
  // and reads n/a.
  EXPECT_EQ(out_.find("stel_excursions"), std::string::npos);
}

TEST_F(ReportRun, AStandardGivesItsLimitsAndAnOptionOverridesOne) {
  Write("RUN.001", FileBytes(TwoHours()));
  // The standard brings the TWA limit of 0.05, and --ceiling sets the ceiling while the standard
  // is still named. The ceiling equals the highest readings exactly, so the 15 minutes of .08
  // count and the verdict is fail: reaching the ceiling is enough.
  EXPECT_EQ(Run({"--json", "--standard", "niosh", "--ceiling", ".08", "--shift", "14:00+10", "RUN.001"}), 0) << err_;
  EXPECT_NE(out_.find(R"("limits":{"twa":0.05,"stel":null,"ceiling":0.08,"shift":"14:00+10","standard":"niosh"})"),
            std::string::npos)
      << out_;
  // (30 x .03 + 15 x .08 + 75 x .04) / 600 minutes
  EXPECT_NE(out_.find(R"("twa_shift":0.0085,)"), std::string::npos) << out_;
  EXPECT_NE(out_.find(R"("minutes_at_or_above_ceiling":15,)"), std::string::npos) << out_;
  EXPECT_NE(out_.find(R"("verdicts":{"twa":"pass","stel":"n/a","ceiling":"fail","excursion":"pass"})"),
            std::string::npos)
      << out_;
}

TEST_F(ReportRun, AStandardIsRefusedForDataInPpm) {
  Write("RUN.001", FileBytes(TwoHours()));
  const auto bytes = test::WithInstrumentType(ConfigRecord{}, 548).ToBytes();
  Write("CONFIG.DAT", std::string(bytes.begin(), bytes.end()));
  // The arguments are sound in themselves; it is the unit of the data that rules the standard out.
  // The status is still 2, as for a usage error, and not the 1 of an unreadable file.
  EXPECT_EQ(Run({"--json", "--standard", "acgih", "--shift", "08:00+8", "RUN.001"}), 2);
  EXPECT_NE(err_.find("--standard acgih gives its limits in mg/m3 and the data are in ppm"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists("RUN.001.pdf"));
  EXPECT_EQ(Run({"--json", "--twa", "1", "--shift", "08:00+8", "RUN.001"}), 0) << err_;  // its own limits are taken
}

TEST_F(ReportRun, TheInfoFileGoesIntoTheJsonAndABadLineMakesNoReport) {
  Write("RUN.001", FileBytes(TwoHours()));
  // The line starting with # is left out of the JSON, and the others keep their order, with the
  // blanks around the equals sign removed.
  Write("survey.txt", "# week 26\nWorker = A. Smith\nInstrument = analyser 4\n");
  EXPECT_EQ(Run({"--json", "--info", "survey.txt", "RUN.001"}), 0) << err_;
  EXPECT_NE(out_.find(R"(,"info":{"Worker":"A. Smith","Instrument":"analyser 4"},"limit":null)"), std::string::npos)
      << out_;
  EXPECT_EQ(Run({"--json", "RUN.001"}), 0) << err_;
  EXPECT_NE(out_.find(R"(,"info":null,)"), std::string::npos) << out_;

  Write("survey.txt", "Worker = A. Smith\nInstrument analyser 4\n");
  // A line that cannot be understood is status 2 and is named by its number; an info file that is
  // not there is status 1, like a missing data file.
  EXPECT_EQ(Run({"--json", "--info", "survey.txt", "-o", "out.pdf", "RUN.001"}), 2);
  EXPECT_EQ(err_, "vtx-report: survey.txt: line 2: not Key = value; no report made\n");
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists("out.pdf"));
  EXPECT_EQ(Run({"--json", "--info", "gone.txt", "RUN.001"}), 1);
  EXPECT_NE(err_.find("vtx-report: gone.txt: no such file"), std::string::npos) << err_;
}

TEST_F(ReportRun, TheShiftTableIsWrittenAndReplacesOnlyAShiftTable) {
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run({"--json", "--shift", "14:30+2", "--twa", ".025", "--csv", "shifts.csv", "RUN.001"}), 0) << err_;
  const std::string table = Read("shifts.csv");
  // Skips the heading line and compares the one row whole. Empty cells stand where a limit was not
  // given, here STEL and ceiling, and the verdict cells say n/a for them. The 0.035 is 4.2 over
  // the 120 minutes of the shift.
  EXPECT_EQ(table.substr(table.find("\r\n") + 2),
            "2026-06-22T14:30:00,2026-06-22T16:30:00,90,0.035,0.08,,,0.08,2026-06-22T14:30:00,,15,0,fail,n/a,n/a,"
            "pass\r\n");
  EXPECT_EQ(Run({"--json", "--csv", "shifts.csv", "RUN.001"}), 0) << err_;  // its own table is replaced
  EXPECT_NE(Read("shifts.csv").find(",n/a,n/a,n/a,n/a\r\n"), std::string::npos);

  const std::string data = Read("RUN.001");
  // The data file is named both as input and as the table to write. The run must fail and the
  // bytes read just before must still be there afterwards.
  EXPECT_EQ(Run({"--json", "--csv", "RUN.001", "RUN.001"}), 1);
  EXPECT_EQ(err_, "vtx-report: RUN.001: exists and is not a table of shifts; not replaced\n");
  EXPECT_EQ(Read("RUN.001"), data);
}

TEST_F(ReportRun, ThePdfShowsTheSurveyDetailsEachShiftsVerdictsAndLinesToSign) {
  Write("RUN.001", FileBytes(TwoHours()));
  Write("survey.txt", "Worker = A. Smith\nCalibration before = zero 0.000, span 0.100\n");
  EXPECT_EQ(Run({"--shift", "14:30+2", "--twa", ".025", "--stel", ".075", "--info", "survey.txt", "-o", "r.pdf",
                 "RUN.001"}),
            0)
      << err_;
  const std::string text = test::PdfText("r.pdf");
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Worker +A\. Smith)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Calibration before +zero 0\.000, span 0\.100)"))) << text;
  // A limit that was not given is said in words, so a reader of the page does not take its absence
  // for a pass.
  EXPECT_NE(text.find("TWA 0.025, STEL 0.075, ceiling not given; shifts 14:30+2"), std::string::npos) << text;
  // Runs of blanks are matched loosely because the column widths in the extracted text depend on
  // the layout. The PDF gives the averages to four decimals, where the JSON writes 0.035.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(2026-06-22 14:30:00 +2026-06-22 16:30:00 +0\.0350 +0\.0800 +1 +- +)"
                                                 R"(FAIL +FAIL +n/a +PASS)")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Sampled by: +Name _+ +Date _+)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Reviewed by: +Name _+ +Date _+)"))) << text;
}

// The week the benchmark measures: seven shifts of 08:00+8, each row with
// its verdicts (06-23 over the STEL limit, 06-25 over the ceiling and the
// excursion rule, 06-27 over the TWA limit), a graph of each shift, the
// limits labelled, the details on the first page and the lines to sign.
TEST_F(ReportRun, AWeeksPdfHasARowAndAGraphOfEachShift) {
  std::vector<std::string> args;
  // Fills args with what the week needs on the command line. The options are then put before it
  // and -o before those; a fatal check is used because nothing after it means anything without the
  // files.
  ASSERT_TRUE(bench::WriteReportWeek(dir_.Path(), args));
  const std::vector<std::string> options = bench::WeekReportOptions();
  args.insert(args.begin(), options.begin(), options.end());
  args.insert(args.begin(), {"-o", "week.pdf"});
  ASSERT_EQ(Run(args), 0) << err_;
  const std::string text = test::PdfText("week.pdf");
  // Indexed by day from 06-22, in the order TWA, STEL, ceiling, excursion: index 1 is 06-23, index
  // 3 is 06-25 and index 5 is 06-27.
  const char* verdicts[] = {"PASS +PASS +PASS +PASS", "PASS +FAIL +PASS +PASS", "PASS +PASS +PASS +PASS",
                            "PASS +PASS +FAIL +FAIL", "PASS +PASS +PASS +PASS", "FAIL +PASS +PASS +PASS",
                            "PASS +PASS +PASS +PASS"};
  for (int day = 0; day < 7; ++day) {
    const std::string date = "2026-06-" + std::to_string(22 + day);
    EXPECT_TRUE(std::regex_search(text, std::regex(date + " 08:00:00 +" + date +
                                                   " 16:00:00 +[0-9.]+ +[0-9.]+ +[0-9]+ +"
                                                   "[0-9.]+ +" +
                                                   verdicts[day] + "\n")))
        << date << "\n"
        << text;
    EXPECT_NE(text.find("Shift " + std::to_string(day + 1) + " of 7: " + date + " 08:00:00 to " + date + " 16:00:00"),
              std::string::npos)
        << date;
  }
  // Page 1 alone, to tell what stands there from what stands anywhere in the document.
  const std::string first = test::PdfText("week.pdf", 1, 1);
  for (const char* label : {"TWA 0.025", "STEL 0.075", "Ceiling 0.1", "Calibration after", "A. Smith"})
    EXPECT_NE(first.find(label), std::string::npos) << label;
  // The search starts past the length of the first page's text, so a find means that the name is
  // repeated on a later page.
  EXPECT_EQ(text.find("A. Smith", first.size()), std::string::npos) << "the details on the first page alone";
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Reviewed by: +Name _+ +Date _+)")));
}

TEST_F(ReportRun, ThePdfGoesBesideTheFirstFileOrWhereToldAndReplacesAPdf) {
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run({"--limit", ".05", "RUN.001"}), 0) << err_;
  EXPECT_EQ(Read("RUN.001.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(out_, "");
  // Only the opening %PDF- makes this look like a PDF; the rest is plain text. That is enough for
  // it to be taken as an earlier report and replaced.
  Write("old.pdf", "%PDF-1.4 an earlier report");
  EXPECT_EQ(Run({"--json", "-o", "old.pdf", "RUN.001"}), 0) << err_;
  EXPECT_NE(out_.find("\"readings\":120"), std::string::npos);  // both, when both are asked for
  EXPECT_NE(Read("old.pdf"), "%PDF-1.4 an earlier report");
  EXPECT_NE(test::PdfText("old.pdf").find("RUN.001"), std::string::npos);
}

// A slip of -o onto a data file must not cost its readings.
TEST_F(ReportRun, AFileThatIsNotAPdfIsNeverReplaced) {
  const std::string second = FileBytes(EveryMinute({2026, 6, 22, 16, 0, 0}, std::vector<double>(10, 0.01)));
  Write("RUN.001", FileBytes(TwoHours()));
  Write("RUN.002", second);
  // RUN.002 is not among the inputs, so the refusal must come from what the existing file holds
  // and not from a comparison with the names being read.
  EXPECT_EQ(Run({"-o", "RUN.002", "RUN.001"}), 1);
  EXPECT_EQ(err_, "vtx-report: RUN.002: exists and is not a PDF; not replaced\n");
  EXPECT_EQ(Read("RUN.002"), second);
  std::filesystem::create_directory("folder.pdf");
  EXPECT_EQ(Run({"-o", "folder.pdf", "RUN.001"}), 1);
  EXPECT_EQ(err_, "vtx-report: folder.pdf: exists and is not a regular file; not replaced\n");
}

TEST_F(ReportRun, TheAlarmEventsOfTheSpanAndNoOthers) {
  Write("RUN.001", FileBytes(TwoHours()));
  // Builds each line with the program's own AlarmLogLine, so the log has the format the program
  // writes; the limit is .05 in all of them.
  auto line = [](const char* field, const char* time, const char* date, bool above) {
    return AlarmLogLine(field, " mg/m3 ", time, date, above, 0.05f) + "\r\n";
  };
  // The day before, the span's own (the last one logged at an odd second
  // of the last record's minute-start), and an hour after it.
  Write("ALARM.LOG", line(".090", "14:31:00", "06/21/26", true) + line(".080", "14:30:01", "06/22/26", true) +
                         line(".040", "14:45:01", "06/22/26", false) + "a line that is no alarm line\r\n" +
                         line(".070", "15:59:01", "06/22/26", true) + line(".070", "17:00:00", "06/22/26", true));
  // The data end with the reading of 15:59:00, yet the event at 15:59:01 belongs to the span, so
  // the end may not be cut at the last record's exact time. The event of 06/21 is at 14:31, a time
  // of day inside the span, so it is kept out only if the date is compared too.
  EXPECT_EQ(Run({"-o", "r.pdf", "RUN.001"}), 0) << err_;
  const std::string text = test::PdfText("r.pdf");
  EXPECT_NE(text.find(".080 mg/m3 14:30:01"), std::string::npos) << text;
  EXPECT_NE(text.find(".040 mg/m3 14:45:01"), std::string::npos) << text;
  EXPECT_NE(text.find(".070 mg/m3 15:59:01"), std::string::npos) << text;
  EXPECT_EQ(text.find("06/21/26"), std::string::npos) << text;
  EXPECT_EQ(text.find("17:00:00"), std::string::npos) << text;
  // The line that cannot be read is counted and said in the report; it neither stops the run nor
  // disappears without a word.
  EXPECT_NE(text.find("1 line of it is not an alarm line"), std::string::npos) << text;

  // A missing log is no error either: the status stays 0, and the PDF says that there is none, so
  // an absent log is not mistaken for a span without alarms.
  std::filesystem::remove("ALARM.LOG");
  EXPECT_EQ(Run({"-o", "r.pdf", "RUN.001"}), 0) << err_;
  EXPECT_NE(test::PdfText("r.pdf").find("There is no ALARM.LOG in this folder."), std::string::npos);
}

}  // namespace
}  // namespace vtx
