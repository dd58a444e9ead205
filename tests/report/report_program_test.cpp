// The built vtx-report in a folder of its own: the figures of two hours of
// one-minute readings as JSON, the PDF's text, the exit statuses, the paper
// of the locale (and numbers still written with a full stop under a locale
// of decimal commas), the manual page, and the program installed and
// packaged beside the others.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/report/pdf_reader.h"
#include "tests/report/report_fixtures.h"
#include "tests/support/run_command.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_directory.h"

namespace vtx::test {
namespace {

// The build folder comes in as a compile-time macro. The tests work in a scratch folder, so the
// program is named by its build path and quoted in case that path holds a space.
const std::string kBuild = VTX_BINARY_DIR;
std::string Report() { return ShellQuote(kBuild + "/vtx-report"); }

// Writes 120 one-minute readings from 14:00 to 15:59; the .080 run is readings 30 to 44, so 14:30
// to 14:44. The name is relative, so a TempDirectory must already be in place when this is called.
void WriteTwoHours(const std::string& name) {
  std::vector<double> values(30, 0.03);
  values.insert(values.end(), 15, 0.08);
  values.insert(values.end(), 75, 0.04);
  std::ofstream(name, std::ios::binary) << FileBytes(EveryMinute({2026, 6, 22, 14, 0, 0}, values));
}

// The number a JSON object gives a key, read as a number.
double JsonNumber(const std::string& json, const std::string& key) {
  // The key is matched with both its quotes, so "peak" cannot match "peak_time". A key that is
  // absent or null gives -1, which no test here expects, so the comparison fails instead of
  // passing by chance.
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + key + "\":(-?[0-9.eE+-]+)"))) return -1;
  return std::stod(m[1]);
}

std::string JsonText(const std::string& json, const std::string& key) {
  // The match ends at the first quote, so a text with an escaped quote would come back cut. A
  // missing key and a null both give "", so a test must not expect "" as a real value.
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + key + "\":\"([^\"]*)\""))) return "";
  return m[1];
}

TEST(ReportProgram, TwoHoursAtOneMinuteGiveTheFiguresToFourDecimals) {
  TempDirectory dir;
  WriteTwoHours("SHIFT.001");
  // The limit is written without a leading zero, and standard input is empty so that the run
  // cannot wait on a terminal.
  const CommandResult r = RunCommandStdout(Report() + " --json --limit .05 SHIFT.001 </dev/null");
  ASSERT_EQ(r.Status, 0) << r.Output;
  // 30 minutes at .030, 15 at .080, 75 at .040: 5.1 mg/m3 x min.
  EXPECT_NEAR(JsonNumber(r.Output, "twa_sampled"), 0.0425, 5e-5);
  // The same 5.1 spread over 480 minutes is 0.010625, which lies within 5e-5 of 0.0106. The
  // tolerance is half a unit of the fourth decimal.
  EXPECT_NEAR(JsonNumber(r.Output, "twa_8h"), 0.0106, 5e-5);
  // The .080 run is exactly 15 readings long, so one window holds nothing else and its average is
  // the full .080.
  EXPECT_NEAR(JsonNumber(r.Output, "max_15min_average"), 0.0800, 5e-5);
  EXPECT_NEAR(JsonNumber(r.Output, "peak"), 0.080, 5e-5);
  EXPECT_NEAR(JsonNumber(r.Output, "minutes_above_limit"), 15, 5e-5);
  // The first and last records are 119 minutes apart; the figure is 120 because the last reading
  // also stands for a minute.
  EXPECT_NEAR(JsonNumber(r.Output, "sampled_minutes"), 120, 5e-5);
  EXPECT_NEAR(JsonNumber(r.Output, "limit"), 0.05, 5e-5);
  EXPECT_EQ(JsonNumber(r.Output, "readings"), 120);
  EXPECT_EQ(JsonNumber(r.Output, "status_readings"), 0);
  EXPECT_EQ(JsonText(r.Output, "peak_time"), "2026-06-22T14:30:00");
  EXPECT_EQ(JsonText(r.Output, "first"), "2026-06-22T14:00:00");
  EXPECT_EQ(JsonText(r.Output, "last"), "2026-06-22T15:59:00");
  EXPECT_EQ(JsonText(r.Output, "unit"), "mg/m3");
  EXPECT_NE(r.Output.find(R"("files":["SHIFT.001"])"), std::string::npos);
  // Asking for JSON alone leaves no PDF. This has to be checked before the next run, which writes
  // a file of that very name.
  EXPECT_FALSE(std::filesystem::exists("SHIFT.001.pdf"));

  const CommandResult pdf = RunCommand(Report() + " --limit .05 SHIFT.001 </dev/null");
  ASSERT_EQ(pdf.Status, 0) << pdf.Output;
  EXPECT_EQ(pdf.Output, "");
  const std::string text = PdfText("SHIFT.001.pdf");
  for (const char* part : {"SHIFT.001", "0.0425 mg/m3", "0.080 mg/m3 at 2026-06-22 14:30:00"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(ReportProgram, ExitStatusesAndVersion) {
  TempDirectory dir;
  WriteTwoHours("RUN.001");
  // Records are 6 bytes long, so 7 bytes make one whole record and a single byte of a second one
  // that starts at offset 6.
  std::ofstream("CUT.001", std::ios::binary) << "\x01\x02\x03\x04\x05\x06\x07";
  const CommandResult version = RunCommandStdout(Report() + " --version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_TRUE(std::regex_match(version.Output, std::regex("vtx-report [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.Output;
  // Status 2 is for a wrong command line and status 1 for a file that cannot be used. RUN.001 is
  // good, so only the limit can be at fault here.
  EXPECT_EQ(RunCommand(Report() + " --limit abc RUN.001").Status, 2);
  EXPECT_EQ(RunCommand(Report()).Status, 2);
  const CommandResult missing = RunCommand(Report() + " --json NONE.001");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Output.find("NONE.001: no such file"), std::string::npos) << missing.Output;
  const CommandResult cut = RunCommand(Report() + " --json CUT.001");
  EXPECT_EQ(cut.Status, 1);
  EXPECT_NE(cut.Output.find("CUT.001: damaged:"), std::string::npos) << cut.Output;
  EXPECT_NE(cut.Output.find("offset 6 is cut short"), std::string::npos) << cut.Output;
}

// A command run under sh with the peak memory of the biggest process it
// ran; the command bounds its own time (timeout), so a fault fails the
// test and never hangs it.
struct MeasuredRun {
  int Status = -1;  // -1 when it did not exit normally
  long PeakKilobytes = 0;
};

MeasuredRun RunMeasured(const std::string& command) {
  MeasuredRun r;
  const pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);  // as a shell starts it, whatever this process does with it
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return r;
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.PeakKilobytes = usage.ru_maxrss;
  return r;
}

std::string Slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two gigabytes without blocks behind them are refused by their length: a
// program that read them first would hold them all.
TEST(ReportProgram, AHugeSparseFileIsRefusedByItsLengthWithoutReadingIt) {
  TempDirectory dir;
  std::ofstream("HUGE.001").close();
  std::filesystem::resize_file("HUGE.001", std::uintmax_t{2} << 30);
  const MeasuredRun r = RunMeasured("timeout 60 " + Report() + " --json HUGE.001 >out 2>err </dev/null");
  EXPECT_EQ(r.Status, 1);
  if (!kUnderAddressSanitizer) {
    EXPECT_LT(r.PeakKilobytes, 100 * 1024);
  }
  EXPECT_NE(Slurp("err").find("HUGE.001: damaged: its length, 2147483648 bytes, is more than any data file holds"),
            std::string::npos)
      << Slurp("err");
}

// A year of one-minute readings, a file a day: the memory a record costs
// is bounded, the curve's drawing does not grow with the records.
TEST(ReportProgram, AYearOfOneMinuteReadingsFitsInBoundedMemory) {
  TempDirectory dir;
  std::string names;
  for (int day = 0; day < 365; ++day) {
    std::vector<double> values(1440);
    for (int i = 0; i < 1440; ++i) values[static_cast<std::size_t>(i)] = 0.001 * ((i * 37 + day * 11) % 120);
    const Moment start = After({2026, 1, 1, 0, 0, 0}, day * 1440);
    char name[16];
    std::snprintf(name, sizeof name, "D%03d.001", day);
    std::ofstream(name, std::ios::binary) << FileBytes(EveryMinute(start, values));
    names += std::string(" ") + name;
  }
  const MeasuredRun json =
      RunMeasured("timeout 120 " + Report() + " --json --limit .05" + names + " >year.json 2>err </dev/null");
  ASSERT_EQ(json.Status, 0) << Slurp("err");
  EXPECT_NE(Slurp("year.json").find(R"("readings":525600,)"), std::string::npos);
  if (!kUnderAddressSanitizer) {
    EXPECT_LT(json.PeakKilobytes, 40 * 1024);
  }
  const MeasuredRun pdf =
      RunMeasured("timeout 120 " + Report() + " --limit .05 -o year.pdf" + names + " >out 2>err </dev/null");
  ASSERT_EQ(pdf.Status, 0) << Slurp("err");
  if (!kUnderAddressSanitizer) {
    EXPECT_LT(pdf.PeakKilobytes, 80 * 1024);
  }
  EXPECT_NE(PdfText("year.pdf").find("525600 readings"), std::string::npos);
}

// Under a file-size limit the PDF's write fails: that is said, the exit
// status is 1, and no temporary file is left beside it.
TEST(ReportProgram, AFileSizeLimitIsSaidAndLeavesNoTemporaryFile) {
  TempDirectory dir;
  WriteTwoHours("RUN.001");
  const MeasuredRun r =
      RunMeasured("ulimit -f 4; exec timeout 60 " + Report() + " -o r.pdf RUN.001 >out 2>err </dev/null");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(Slurp("err"),
            "vtx-report: r.pdf: cannot be written (no room: the disk is full, or the file would pass the "
            "file-size limit)\n");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"RUN.001", "err", "out"}));
}

// The locales are made for the test in its own folder (LOCPATH), from the
// sources the locales package ships.
bool MakeLocale(const std::string& folder, const std::string& name) {
  const std::string source = name.substr(0, name.find('.'));
  return RunCommand("localedef -i " + source + " -f UTF-8 " + ShellQuote(folder + "/" + name) + " >/dev/null 2>&1")
                 .Status <= 1 &&
         std::filesystem::exists(folder + "/" + name);
}

TEST(ReportProgram, ThePaperOfTheLocaleAndNumbersWithAFullStopUnderAnyLocale) {
  TempDirectory dir;
  WriteTwoHours("RUN.001");
  if (!MakeLocale(dir.Path(), "en_US.UTF-8") || !MakeLocale(dir.Path(), "de_DE.UTF-8"))
    GTEST_SKIP() << "localedef cannot make en_US and de_DE here";
  const std::string locpath = "LOCPATH=" + ShellQuote(dir.Path()) + " ";
  ASSERT_EQ(RunCommand("env -u LC_ALL " + locpath + "LC_PAPER=en_US.UTF-8 " + Report() + " -o us.pdf RUN.001").Status,
            0);
  EXPECT_NE(PdfInfo("us.pdf").find("(letter)"), std::string::npos) << PdfInfo("us.pdf");
  ASSERT_EQ(RunCommand(locpath + "LC_ALL=de_DE.UTF-8 " + Report() + " -o de.pdf RUN.001").Status, 0);
  EXPECT_NE(PdfInfo("de.pdf").find("(A4)"), std::string::npos) << PdfInfo("de.pdf");
  ASSERT_EQ(RunCommand(locpath + "LC_ALL=en_US.UTF-8 " + Report() + " --paper a4 -o a4.pdf RUN.001").Status, 0);
  EXPECT_NE(PdfInfo("a4.pdf").find("(A4)"), std::string::npos);

  const CommandResult json =
      RunCommandStdout(locpath + "LC_ALL=de_DE.UTF-8 " + Report() + " --json --limit .05 RUN.001");
  EXPECT_NE(json.Output.find("\"twa_sampled\":0.0425,"), std::string::npos) << json.Output;
  EXPECT_NE(PdfText("de.pdf").find("0.0425 mg/m3"), std::string::npos);
}

TEST(ReportProgram, TheManualPageRendersAndNamesWhatTheProgramReads) {
  const std::string page = std::string(VTX_SOURCE_DIR) + "/man/vtx-report.1";
  const CommandResult warnings = RunCommand("MANWIDTH=80 man --warnings -l " + ShellQuote(page) + " >/dev/null");
  EXPECT_EQ(warnings.Status, 0);
  EXPECT_EQ(warnings.Output, "") << "groff's warnings";
  const CommandResult r = RunCommandStdout("env -u MAN_KEEP_FORMATTING MANWIDTH=80 man -l " + ShellQuote(page));
  ASSERT_EQ(r.Status, 0);
  for (const char* text : {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "--limit", "--interval", "--paper", "--json",
                           "twa_sampled", "twa_8h", "max_15min_average", "minutes_above_limit", "duplicates_dropped",
                           "unsampled_minutes", "9000", "conflict", "CONFIG.DAT", "ALARM.LOG", "LC_PAPER"})
    EXPECT_NE(r.Output.find(text), std::string::npos) << text;
}

TEST(ReportInstall, PutsTheProgramAndItsManualPageUnderThePrefix) {
  TempDirectory dir;
  const CommandResult r = RunCommand("cmake --install " + ShellQuote(kBuild) + " --prefix " + ShellQuote(dir.Path()));
  ASSERT_EQ(r.Status, 0) << r.Output;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.PathOf("share/man/man1/vtx-report.1.gz")));
  // Runs the installed copy, not the one in the build folder, so it also shows that the program
  // starts from its new place.
  EXPECT_EQ(RunCommand(ShellQuote(dir.PathOf("bin/vtx-report")) + " --version </dev/null").Status, 0);
}

TEST(ReportPackage, TheDebianPackageHoldsTheProgramAndDeclaresCairo) {
  TempDirectory dir;
  // The package and cpack's staging go to the scratch folder, not the build.
  CommandResult built;
  // The result of the build comes back through the last argument. Its status is checked before the
  // package's path is used, so that a failed build shows its own output.
  const std::string deb = BuildDebianPackage(kBuild, dir.PathOf("pkg"), built);
  ASSERT_EQ(built.Status, 0) << built.Output;
  ASSERT_FALSE(deb.empty()) << built.Output;
  const CommandResult contents = RunCommand("dpkg-deb -c " + ShellQuote(deb));
  // The leading space and the closing line break pin the whole path. The manual page below is
  // looked for without its ending, which leaves room for a compression suffix.
  EXPECT_NE(contents.Output.find(" ./usr/bin/vtx-report\n"), std::string::npos) << contents.Output;
  EXPECT_NE(contents.Output.find(" ./usr/share/man/man1/vtx-report.1"), std::string::npos) << contents.Output;
  const CommandResult depends = RunCommand("dpkg-deb -f " + ShellQuote(deb) + " Depends");
  EXPECT_NE(depends.Output.find("libcairo2"), std::string::npos) << depends.Output;
}

}  // namespace
}  // namespace vtx::test
