// The command line of the built program, run from a pipe with no terminal:
// --help and --version on standard output with status 0, anything else the
// usage on standard error with status 2; a VTX_SOUND it cannot use, and no
// terminal, with status 1. The manual page renders with man -l.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx::test {
namespace {

// The path goes into shell commands unquoted, so the build folder's path must hold no spaces or
// shell characters.
std::string Vtx() { return std::string(VTX_BINARY_DIR) + "/vtx"; }

// One run of vtx and what it must answer. Arguments is pasted into a shell command as it stands,
// so a row brings its own quotes: '' passes one empty argument, and '|lp -o raw' keeps the bar
// from starting a pipeline.
struct Invocation {
  const char* Name;
  const char* Arguments;
  int Status;
  const char* Stdout;  // a pattern the whole of standard output matches
  // Also a pattern for the whole stream; an empty one demands that nothing was written.
  const char* Stderr;
};
// GoogleTest finds this by argument-dependent lookup and shows the row in readable form when it
// fails.
void PrintTo(const Invocation& c, std::ostream* os) { *os << c.Name << " (vtx " << c.Arguments << ")"; }

class CommandLine : public ::testing::TestWithParam<Invocation> {
 protected:
  // The shell writes status.txt, stdout.txt and stderr.txt by relative name and ReadFileBytes
  // reads them back the same way, so both must work in the same folder.
  TempDirectory dir_;
};

TEST_P(CommandLine, AnswersFromAPipe) {
  const Invocation& c = GetParam();
  // Standard output is a pipe; the program's status is kept beside it.
  const CommandResult r = RunCommand("{ env -u VTX_SOUND " + Vtx() + " " + c.Arguments +
                                     "; echo $? >status.txt; } </dev/null 2>stderr.txt | cat >stdout.txt");
  // A pipeline's status is that of its last command, so this only says that cat worked. The status
  // of vtx was echoed inside the braces, before the pipe could hide it.
  ASSERT_EQ(r.Status, 0) << r.Output;
  // echo ends the number with a newline, so status 2 is read back as "2\n".
  EXPECT_EQ(ReadFileBytes("status.txt"), std::to_string(c.Status) + "\n");
  const std::string out = ReadFileBytes("stdout.txt");
  // regex_match, unlike regex_search, must use up the whole text, so an extra line before or after
  // the expected one fails.
  EXPECT_TRUE(std::regex_match(out, std::regex(c.Stdout))) << "[" << out << "]";
  const std::string err = ReadFileBytes("stderr.txt");
  EXPECT_TRUE(std::regex_match(err, std::regex(c.Stderr))) << "[" << err << "]";
}

// A regular expression, not plain text: the brackets and bars of the usage are escaped, or they
// would be read as character classes and alternatives.
constexpr const char* kUsage =
    "usage: vtx \\[--com1 DEVICE\\] \\[--com2 DEVICE\\] \\[--printer TARGET\\] \\[--survey FILE\\]\n"
    "       vtx --help \\| --version\n";
// [^]* matches any run of characters, newlines included, where a dot would stop at the end of a
// line. The named pieces must therefore appear in this order with anything between them, and " +"
// leaves the width of the option column free.
const std::string kHelp = std::string(kUsage) +
                          "[^]*\n  --com1 DEVICE +the serial device of COM1, in place of VTX_COM1\n"
                          "  --com2 DEVICE +the serial device of COM2, in place of VTX_COM2[^]*"
                          "\n  --printer TARGET +the printer, in place of VTX_PRINTER\n"
                          "  --survey FILE +survey mode, its points in FILE, in place of VTX_SURVEY\n"
                          "[^]*VTX_GRAPHICS[^]*VTX_SOUND[^]*VTX_SURVEY[^]*VTX_GPSD[^]*vtx\\(1\\)\\.\n";
// [^\n]+ stands for the rejected argument and cannot run past its line, so the usage must follow
// directly.
const std::string kUnknown = std::string("vtx: unknown option [^\n]+\n") + kUsage;
// One pattern serves both ports, so it does not tell whether the message named the right one.
const std::string kNoDevice = std::string("vtx: --com[12] needs a serial device\n") + kUsage;
const std::string kNoPrinter = std::string("vtx: --printer needs a device, a file or \\|command\n") + kUsage;
const std::string kNoSurveyFile = std::string("vtx: --survey needs a file\n") + kUsage;
const std::string kNoTerminal = "vtx: needs a terminal \\(standard input and output\\)\n";

// The rows keep bare pointers into the strings above. These are defined earlier in the same file,
// so they are built first, and they last until the program ends. Rows with two options pin the
// order of decisions: "--help --quiet" gives status 2 and no help, so a later bad argument
// outweighs an earlier --help, while "--com2 /dev/ttyUSB1 --printer=out.prn --help" gives the help
// with status 0. A new row needs a unique Name of letters and digits, as it becomes part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    All, CommandLine,
    ::testing::Values(
        Invocation{"Help", "--help", 0, kHelp.c_str(), ""}, Invocation{"ShortHelp", "-h", 0, kHelp.c_str(), ""},
        Invocation{"Version", "--version", 0, "vtx [0-9]+\\.[0-9]+\\.[0-9]+\n", ""},
        Invocation{"UnknownOption", "--port=COM1", 2, "", kUnknown.c_str()},
        Invocation{"AnArgument", "DATA.001", 2, "", kUnknown.c_str()},
        Invocation{"HelpWithAnUnknownOption", "--help --quiet", 2, "", kUnknown.c_str()},
        Invocation{"NoTerminal", "", 1, "", kNoTerminal.c_str()},
        // The devices and the printer: a value as the next argument or after "=".
        Invocation{"DevicesAndPrinterThenNoTerminal", "--com1 /dev/ttyUSB0 --com2=/dev/ttyUSB1 --printer '|lp -o raw'",
                   1, "", kNoTerminal.c_str()},
        Invocation{"HelpAfterTheDevices", "--com2 /dev/ttyUSB1 --printer=out.prn --help", 0, kHelp.c_str(), ""},
        Invocation{"ADeviceMissingAtTheEnd", "--com1", 2, "", kNoDevice.c_str()},
        Invocation{"AnEmptyDeviceAfterTheEquals", "--com2=", 2, "", kNoDevice.c_str()},
        Invocation{"AnEmptyDevice", "--com2 ''", 2, "", kNoDevice.c_str()},
        Invocation{"APrinterMissing", "--help --printer", 2, "", kNoPrinter.c_str()},
        Invocation{"AnOptionCloseToOne", "--com3 /dev/ttyUSB0", 2, "", kUnknown.c_str()},
        Invocation{"AnArgumentAfterADevice", "--com1 /dev/ttyUSB0 DATA.001", 2, "", kUnknown.c_str()},
        Invocation{"ASurveyFileMissingAtTheEnd", "--survey", 2, "", kNoSurveyFile.c_str()},
        Invocation{"AnEmptySurveyFile", "--survey=", 2, "", kNoSurveyFile.c_str()},
        Invocation{"HelpAfterASurveyFile", "--survey points.csv --help", 0, kHelp.c_str(), ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Refused before the terminal is even looked at.
TEST(CommandLineSound, AnUnusableSoundSettingIsRefusedBeforeAnythingElse) {
  TempDirectory dir;
  const CommandResult r = RunCommand("VTX_SOUND=loud " + Vtx() + " </dev/null");
  EXPECT_EQ(r.Status, 1);
  // A missing terminal also ends with status 1 and standard input is /dev/null here, so it is the
  // message that shows which check came first.
  EXPECT_EQ(r.Output, "vtx: VTX_SOUND must be audio, bell, off or a file name ending in .wav\n");
}

TEST(ManualPage, EachPageRendersWithoutWarnings) {
  for (const char* page : {"vtx.1", "vtx-export.1", "vtx-report.1", "vtx-sim.1"}) {
    const std::string path = std::string(VTX_SOURCE_DIR) + "/man/" + page;
    // The rendered page is thrown away, so what remains in Output is what man and groff complain
    // about. The fixed width keeps line-breaking warnings the same on every terminal.
    const CommandResult warnings = RunCommand("MANWIDTH=80 man --warnings -l " + ShellQuote(path) + " >/dev/null");
    EXPECT_EQ(warnings.Status, 0) << page;
    EXPECT_EQ(warnings.Output, "") << page;
  }
}

TEST(ManualPage, RendersWithManAndNamesWhatTheProgramReads) {
  const std::string page = std::string(VTX_SOURCE_DIR) + "/man/vtx.1";
  const CommandResult warnings = RunCommand("MANWIDTH=80 man --warnings -l " + ShellQuote(page) + " >/dev/null");
  EXPECT_EQ(warnings.Status, 0);
  EXPECT_EQ(warnings.Output, "") << "groff's warnings";
  // With MAN_KEEP_FORMATTING set, man would leave bold and underline codes in piped output, and
  // these could split the words searched for below.
  const CommandResult r = RunCommandStdout("env -u MAN_KEEP_FORMATTING MANWIDTH=80 man -l " + ShellQuote(page));
  ASSERT_EQ(r.Status, 0);
  // Each text may stand anywhere in the page, but one with a space must come out on a single line.
  // The options are listed without their leading dashes, so the match does not depend on how those
  // are rendered.
  for (const char* text : {"NAME",
                           "SYNOPSIS",
                           "OPTIONS",
                           "KEYS",
                           "ENVIRONMENT",
                           "FILES",
                           "EXIT STATUS",
                           "VTX_COM1",
                           "VTX_COM2",
                           "VTX_PRINTER",
                           "VTX_ADAPTER",
                           "VTX_GRAPHICS",
                           "VTX_SOUND",
                           "VTX_DEMO_SPEED",
                           "NO_COLOR",
                           "COMSPEC",
                           "SHELL",
                           "CONFIG.DAT",
                           "ALARM.LOG",
                           "F5",
                           "F6",
                           "128+N",
                           "socat pty,link=",
                           "VTX_STREAM",
                           "VTX_MQTT",
                           "VTX_MQTT_PASSWORD_FILE",
                           "VTX_MQTT_CA",
                           "VTX_MQTT_DISCOVERY",
                           "VTX_ALARM_COMMAND",
                           "LIVE DATA",
                           "com1 DEVICE",
                           "com2 DEVICE",
                           "printer TARGET",
                           "survey FILE",
                           "VTX_SURVEY",
                           "VTX_GPSD",
                           "SURVEY MODE",
                           "LANG=C.UTF-8"})
    EXPECT_NE(r.Output.find(text), std::string::npos) << text;
}

// Each program beside vtx answers --help and --version the same way, with
// the one version number the build gives them all.
struct ProgramOption {
  const char* Name;
  const char* Program;
  const char* Option;
  // A string of its own rather than a pointer, since the version rows are joined at run time.
  std::string Stdout;  // the start of standard output
};
void PrintTo(const ProgramOption& c, std::ostream* os) { *os << c.Program << " " << c.Option; }

class EveryProgram : public ::testing::TestWithParam<ProgramOption> {};

TEST_P(EveryProgram, AnswersWithStatusZeroOnStandardOutput) {
  const ProgramOption& c = GetParam();
  TempDirectory dir;
  // The status line follows the program's output in the same stream, while standard error goes to
  // a file to be checked apart.
  const CommandResult r = RunCommand("{ " + std::string(VTX_BINARY_DIR) + "/" + c.Program + " " + c.Option +
                                     " 2>stderr.txt; echo \"status $?\"; } </dev/null");
  // Only the start is compared, so a help row needs just its first words. substr clamps, so output
  // that is too short fails the comparison instead of throwing.
  EXPECT_EQ(r.Output.substr(0, c.Stdout.size()), c.Stdout) << r.Output;
  EXPECT_NE(r.Output.find("status 0\n"), std::string::npos) << r.Output;
  EXPECT_EQ(ReadFileBytes("stderr.txt"), "");
}

// vtx --help has no row here because CommandLine matches its text in more detail.
INSTANTIATE_TEST_SUITE_P(
    All, EveryProgram,
    ::testing::Values(
        ProgramOption{"VtxVersion", "vtx", "--version", std::string("vtx ") + VTX_VERSION + "\n"},
        ProgramOption{"ExportHelp", "vtx-export", "--help", "usage: vtx-export "},
        ProgramOption{"ExportVersion", "vtx-export", "--version", std::string("vtx-export ") + VTX_VERSION + "\n"},
        ProgramOption{"ReportHelp", "vtx-report", "--help", "usage: vtx-report "},
        ProgramOption{"ReportVersion", "vtx-report", "--version", std::string("vtx-report ") + VTX_VERSION + "\n"},
        ProgramOption{"SimHelp", "vtx-sim", "--help", "usage: vtx-sim "},
        ProgramOption{"SimVersion", "vtx-sim", "--version", std::string("vtx-sim ") + VTX_VERSION + "\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The installed pages name the same version on their title line.
TEST(ManualPage, AsBuiltCarriesTheProgramsVersion) {
  for (const char* page : {"vtx.1", "vtx-export.1", "vtx-report.1", "vtx-sim.1"}) {
    const std::string text =
        RunCommandStdout("zcat " + ShellQuote(std::string(VTX_BINARY_DIR) + "/man/" + page + ".gz")).Output;
    // The pattern spans the end of one quoted title argument, the version and the section name up
    // to the newline, so a version elsewhere in the page does not count. If zcat fails, the text
    // lacks this line and the test fails here.
    EXPECT_NE(text.find(std::string("\" \"vtx ") + VTX_VERSION + "\" \"User Commands\"\n"), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace vtx::test
