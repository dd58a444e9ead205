// The vtx-report command in a folder of its own: usage errors, files that
// are missing, damaged or empty (no report at all, exit 1), the JSON, the
// unit of CONFIG.DAT, where the PDF goes and what it never replaces, and the
// alarm events of the span.
#include "report/report_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux_files.h"
#include "records/alarm_log_line.h"
#include "tests/report/pdf_reader.h"
#include "tests/report/report_fixtures.h"
#include "tests/support/config_bytes.h"
#include "tests/support/temp_directory.h"

namespace vtx {
namespace {

using test::EveryMinute;
using test::FileBytes;
using test::TempDirectory;

// Binary mode keeps the record bytes as they are. The stream is a temporary that closes at the end
// of the statement, so the file is complete before the next Run reads it.
void Write(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as "", the same as an empty one, so comparing with "" would
// not show that a file exists.
std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// In a file these 120 records take 720 bytes, the length that the damaged-file test builds on.
std::vector<DataRecord> TwoHours() {
  std::vector<double> values(30, 0.03);
  values.insert(values.end(), 15, 0.08);
  values.insert(values.end(), 75, 0.04);
  return EveryMinute({2026, 6, 22, 14, 0, 0}, values);
}

// Calls the command in the test's own process, with memory streams for its two outputs and the
// paper and version handed in, so neither the locale nor the build's version has a say. File names
// are relative to the scratch folder that dir_ makes before the test body starts.
class ReportRun : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& args, Paper paper = Paper::A4) {
    std::ostringstream o, e;
    const int status = RunReport(args, files_, {paper, "9.8.7"}, o, e);
    // Both texts are replaced at each run, so a test must check them before it calls Run again.
    out_ = o.str();
    err_ = e.str();
    return status;
  }
  TempDirectory dir_;
  LinuxFiles files_;
  std::string out_, err_;
};

struct UsageCase {
  const char* Name;
  std::vector<std::string> Args;
  const char* Message;
};
// Without this, googletest prints a failing case as raw bytes. It finds the function by argument
// type, so it has to stay in the namespace of UsageCase.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.Name; }

// ReportRun is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class ReportUsage : public ReportRun, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ReportUsage, IsRefusedWithStatus2AndNothingWritten) {
  // The file is good and present, so a refusal can come only from the arguments.
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run(GetParam().Args), 2);
  EXPECT_NE(err_.find(GetParam().Message), std::string::npos) << err_;
  EXPECT_NE(err_.find("usage: vtx-report"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists("RUN.001.pdf"));
}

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
                      UsageCase{"UnknownOption", {"--pdf", "RUN.001"}, "unknown option --pdf"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReportRun, HelpAndVersionOnStandardOutput) {
  EXPECT_EQ(Run({"--help"}), 0);
  // Searching backwards from position 0 can match only there, so this asks whether the text starts
  // with the usage line.
  EXPECT_EQ(out_.rfind("usage: vtx-report [--limit L]", 0), 0u) << out_;
  EXPECT_NE(out_.find("--paper a4|letter"), std::string::npos);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out_, "vtx-report 9.8.7\n");
  EXPECT_EQ(err_, "");
}

TEST_F(ReportRun, JsonOnStandardOutputWithoutAPdf) {
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run({"--json", "--limit", ".05", "RUN.001"}), 0) << err_;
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
  // Three bytes after 720 make 723: the 120 whole records end at 720, and the half record begins
  // there.
  Write("RUN.002", FileBytes(TwoHours()) + "\x01\x02\x03");
  std::filesystem::create_directory("RUN.003");
  // The good file comes first and three bad ones follow, each bad in its own way. All three must
  // be reported, so reading cannot stop at the first failure, and neither the JSON nor the PDF may
  // appear.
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

TEST_F(ReportRun, FilesWithoutARecordMakeNoReport) {
  // An empty file is not damaged, since 0 is a multiple of 6. It is the lack of any record in all
  // the files together that ends the run.
  Write("EMPTY.001", "");
  Write("EMPTY.002", "");
  EXPECT_EQ(Run({"--limit", ".05", "EMPTY.001", "EMPTY.002"}), 1);
  EXPECT_EQ(err_, "vtx-report: the files hold no record; no report made\n");
  EXPECT_FALSE(std::filesystem::exists("EMPTY.001.pdf"));
}

TEST_F(ReportRun, TheUnitIsTheConfiguredInstrumentsWhateverTheCaseOfItsName) {
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run({"--json", "RUN.001"}), 0);
  EXPECT_NE(out_.find(R"("unit":"mg/m3")"), std::string::npos) << out_;  // no CONFIG.DAT
  // This instrument type is one measured in ppm, so the unit must change from the mg/m3 that is
  // used when there is no configuration.
  const auto bytes = test::WithInstrumentType(ConfigRecord{}, 548).ToBytes();
  // The name is written in small letters on a file system that tells case apart, so the program
  // has to look for it without regard to case.
  Write("config.dat", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Run({"--json", "RUN.001"}), 0);
  EXPECT_NE(out_.find(R"("unit":"ppm")"), std::string::npos) << out_;
}

TEST_F(ReportRun, ThePdfGoesBesideTheFirstFileOrWhereToldAndReplacesAPdf) {
  Write("RUN.001", FileBytes(TwoHours()));
  EXPECT_EQ(Run({"--limit", ".05", "RUN.001"}), 0) << err_;
  EXPECT_EQ(Read("RUN.001.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(out_, "");
  // The opening %PDF- is enough to make this file one that may be replaced, though the rest of it
  // is no real PDF.
  Write("old.pdf", "%PDF-1.4 an earlier report");
  EXPECT_EQ(Run({"--json", "-o", "old.pdf", "RUN.001"}), 0) << err_;
  EXPECT_NE(out_.find("\"readings\":120"), std::string::npos);  // both, when both are asked for
  EXPECT_NE(Read("old.pdf"), "%PDF-1.4 an earlier report");
  EXPECT_NE(test::PdfText("old.pdf").find("RUN.001"), std::string::npos);
}

// A slip of -o onto a data file must not cost its readings.
TEST_F(ReportRun, AFileThatIsNotAPdfIsNeverReplaced) {
  // Kept in a variable so that the file can be compared byte for byte after the refused run.
  const std::string second = FileBytes(EveryMinute({2026, 6, 22, 16, 0, 0}, std::vector<double>(10, 0.01)));
  Write("RUN.001", FileBytes(TwoHours()));
  Write("RUN.002", second);
  EXPECT_EQ(Run({"-o", "RUN.002", "RUN.001"}), 1);
  EXPECT_EQ(err_, "vtx-report: RUN.002: exists and is not a PDF; not replaced\n");
  EXPECT_EQ(Read("RUN.002"), second);
  // The name ends in .pdf, yet it is a folder: what stands at the path decides, not how it is
  // called.
  std::filesystem::create_directory("folder.pdf");
  EXPECT_EQ(Run({"-o", "folder.pdf", "RUN.001"}), 1);
  EXPECT_EQ(err_, "vtx-report: folder.pdf: exists and is not a regular file; not replaced\n");
}

TEST_F(ReportRun, TheAlarmEventsOfTheSpanAndNoOthers) {
  Write("RUN.001", FileBytes(TwoHours()));
  // Lines are built with the program's own formatter and end in CR LF, so the reader is tested on
  // the form that the formatter gives.
  auto line = [](const char* field, const char* time, const char* date, bool above) {
    return AlarmLogLine(field, " mg/m3 ", time, date, above, 0.05f) + "\r\n";
  };
  // The day before, the span's own (the last one logged at an odd second
  // of the last record's minute-start), and an hour after it.
  Write("ALARM.LOG", line(".090", "14:31:00", "06/21/26", true) + line(".080", "14:30:01", "06/22/26", true) +
                         line(".040", "14:45:01", "06/22/26", false) + "a line that is no alarm line\r\n" +
                         line(".070", "15:59:01", "06/22/26", true) + line(".070", "17:00:00", "06/22/26", true));
  EXPECT_EQ(Run({"-o", "r.pdf", "RUN.001"}), 0) << err_;
  const std::string text = test::PdfText("r.pdf");
  EXPECT_NE(text.find(".080 mg/m3 14:30:01"), std::string::npos) << text;
  EXPECT_NE(text.find(".040 mg/m3 14:45:01"), std::string::npos) << text;
  EXPECT_NE(text.find(".070 mg/m3 15:59:01"), std::string::npos) << text;
  EXPECT_EQ(text.find("06/21/26"), std::string::npos) << text;
  EXPECT_EQ(text.find("17:00:00"), std::string::npos) << text;
  // A line that cannot be read is counted and mentioned in the report; it neither stops the run
  // nor hides the events around it.
  EXPECT_NE(text.find("1 line of it is not an alarm line"), std::string::npos) << text;

  std::filesystem::remove("ALARM.LOG");
  // The second run writes over the r.pdf of the first, which is allowed because that file is a
  // PDF.
  EXPECT_EQ(Run({"-o", "r.pdf", "RUN.001"}), 0) << err_;
  EXPECT_NE(test::PdfText("r.pdf").find("There is no ALARM.LOG in this folder."), std::string::npos);
}

}  // namespace
}  // namespace vtx
