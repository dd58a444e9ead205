// The serial line at its worst, end to end: the real program in tmux against
// vtx-sim on a pseudo-terminal that is silent, echoes late or among noise,
// answers garbage or short, bursts with noise or goes away in the middle of
// a run, or is held by another program. For the single sample, the sampling
// run, the logger download and the logger programming, each case says what
// the screen must show, in order; every journey must end within its guard
// (no hang), cost little CPU while it waits (no spin), leave only whole
// records in its data files and give the port back.
//
// Cases whose journey waits out one of the program's long time-outs (35 s
// for a single sample, 40 s for a reading, a minute between readings) are in
// the Slow* suites, which ctest -E ^Slow leaves out.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

enum class Journey { SingleSample, Run, Download, Programming };

const char* JourneyName(Journey j) {
  switch (j) {
    case Journey::SingleSample: return "single sample";
    case Journey::Run: return "sampling run";
    case Journey::Download: return "download";
    case Journey::Programming: return "programming";
  }
  return "?";
}

// What happens to the line once the journey is under way.
enum class Midway {
  Nothing,
  PortHeld,    // another program holds the port from the start
  KillSim,     // the instrument goes away (the simulator killed, as an adapter is pulled)
  NoiseBurst,  // a burst of noise on the line between two readings
  GoSilent,    // the instrument stops answering between two readings
};

struct SerialFaultCase {
  const char* Name;
  Journey Way;
  const char* Faults;  // vtx-sim --fault names, blank-separated
  Midway Then;
  // Texts the screen must show, in this order.
  std::vector<const char*> Shown;
  // The single sample's result line (row 12, columns 33-52), as a pattern.
  const char* ResultLine = nullptr;
  // Records the run or the download must have stored in total (nullopt:
  // none checked; 0: no data file at all).
  std::optional<int> Records = std::nullopt;
  double GuardSeconds = 30;
};
void PrintTo(const SerialFaultCase& c, std::ostream* os) { *os << c.Name << " (" << JourneyName(c.Way) << ")"; }

constexpr const char* kNoSample = "     No Sample      ";
constexpr const char* kReadingLine = R"([ ./0-9]{4} mg/m3  [0-2][0-9]:[0-5][0-9]:[0-5][0-9])";
constexpr const char* kNoResponse = "No Response On ComPort #2";

bool LoggerMenuShown(const ScreenLines& s) {
  return s.size() >= 14 && s[9].find("[Data Logger Menu]") != std::string::npos &&
         s[10].find("Download from Logger") != std::string::npos;
}

class SerialFaultsE2eTest : public E2eTest {
 protected:
  // The simulator with its faults, on a link in the test's folder, with a
  // control pipe beside it.
  ::testing::AssertionResult StartSim(const std::string& faults) {
    std::string args = "--link " + Link() + " --control " + Control();
    std::istringstream names(faults);
    for (std::string name; names >> name;) args += " --fault " + name;
    sim_ = std::make_unique<SimProcess>(args);
    if (sim_->Pty().empty()) return ::testing::AssertionFailure() << "vtx-sim did not start with " << args;
    return ::testing::AssertionSuccess();
  }
  std::string Link() const { return PathOf("instrument"); }
  std::string Control() const { return PathOf("control"); }
  void KillSim() {
    if (sim_) sim_->Kill(SIGKILL);
    sim_.reset();
    // A killed simulator leaves its control pipe behind.
    std::error_code ignored;
    std::filesystem::remove(Control(), ignored);
  }

  // From the title to the start of the journey.
  ::testing::AssertionResult Begin(Journey way) {
    if (auto ok = PassTitle(); !ok) return ok;
    TmuxSession& t = Session();
    if (way == Journey::SingleSample || way == Journey::Run) {
      Choose(0);
      if (!t.WaitUntil(OperateMenuShown)) return ::testing::AssertionFailure() << "no Operate menu\n" << Dump();
    } else {
      Choose(2);
      if (!t.WaitUntil(LoggerMenuShown)) return ::testing::AssertionFailure() << "no logger menu\n" << Dump();
    }
    switch (way) {
      case Journey::SingleSample: Choose(1); break;
      case Journey::Run: {
        Choose(0);
        if (auto ok = AnswerRunQuestions(".999"); !ok) return ok;
        break;
      }
      case Journey::Download:
        Choose(0);
        if (!t.WaitFor("Enter a Filename (8 characters max):")) return ::testing::AssertionFailure() << Dump();
        t.Type("field");
        t.Send("Enter");
        break;
      case Journey::Programming: Choose(1); break;
    }
    return ::testing::AssertionSuccess();
  }

  // The programming journey's typing, once its screen is up: 5 minutes and
  // .05 (an alert about the firmware, when it comes, is passed with a key).
  ::testing::AssertionResult TypeProgrammingFields() {
    TmuxSession& t = Session();
    if (!t.WaitUntil([](const ScreenLines& s) {
          for (const auto& line : s)
            if (line.find("Sample Interval:    (0-60) min") != std::string::npos ||
                line.find("Does Not Support 'Double Check High Readings'") != std::string::npos)
              return true;
          return false;
        }))
      return ::testing::AssertionFailure() << "no programming screen\n" << Dump();
    if (t.Cells(1, 1, 80).find("Does Not Support") != std::string::npos) t.Send("x");
    if (!t.WaitFor("Sample Interval:    (0-60) min")) return ::testing::AssertionFailure() << Dump();
    t.Type("5");
    t.Send("Enter");
    if (!t.WaitUntil([](const ScreenLines& s) { return s.size() > 12 && Columns(s[12], 46, 55) != "          "; }))
      return ::testing::AssertionFailure() << "no interval status\n" << Dump();
    t.Type(".05");
    t.Send("Enter");
    return ::testing::AssertionSuccess();
  }

  // Back from the end of the journey to the main menu, and quit.
  ::testing::AssertionResult LeaveAndQuit(Journey way) {
    TmuxSession& t = Session();
    if (way == Journey::Run && t.Cells(25, 1, 80).find("Test HALTED") != std::string::npos) t.Send("Escape");
    auto inMenu = way == Journey::SingleSample || way == Journey::Run ? OperateMenuShown : LoggerMenuShown;
    for (int i = 0; i < 3 && !t.WaitUntil(inMenu, 5); ++i) t.Send(way == Journey::Run ? "Escape" : "x");
    if (!t.WaitUntil(inMenu)) return ::testing::AssertionFailure() << "not back in the menu\n" << Dump();
    t.Send("Escape");
    if (!t.WaitUntil(MainMenuShown)) return ::testing::AssertionFailure() << "no main menu\n" << Dump();
    if (int status = QuitFromMainMenu(); status != 0)
      return ::testing::AssertionFailure() << "exit status " << status << "\n" << Dump();
    return ::testing::AssertionSuccess();
  }

  // Every data file in the folder holds whole 6-byte records; the total.
  ::testing::AssertionResult WholeRecords(int& total) {
    total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
      const std::string name = entry.path().filename().string();
      if (!std::regex_match(name, std::regex(R"((RUN|FIELD)\.[0-9]{3})"))) continue;
      const auto size = static_cast<long>(entry.file_size());
      if (size % 6 != 0) return ::testing::AssertionFailure() << name << " is cut: " << size << " bytes";
      total += static_cast<int>(size / 6);
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<SimProcess> sim_;
};

class SerialFaultMatrixE2eTest : public SerialFaultsE2eTest, public ::testing::WithParamInterface<SerialFaultCase> {
 protected:
  // One case from the title to the quit, with its checks.
  void RunJourney() {
    const SerialFaultCase& c = GetParam();
    ASSERT_TRUE(StartSim(c.Faults));
    std::unique_ptr<PortHolder> holder;
    if (c.Then == Midway::PortHeld) {
      holder = std::make_unique<PortHolder>(Link());
      ASSERT_TRUE(holder->Holding());
    }
    TmuxSession& t = Start({"VTX_COM2=" + Link()});
    ASSERT_TRUE(Begin(c.Way));
    const pid_t pid = t.ProgramPid();
    ASSERT_GT(pid, 0);
    const long cpuBefore = CpuTicks(pid);
    const auto wallBefore = std::chrono::steady_clock::now();

    if (c.Way == Journey::Programming && c.Then != Midway::PortHeld) {
      if (c.Then == Midway::KillSim) {
        ASSERT_TRUE(t.WaitFor("Sample Interval:    (0-60) min")) << Dump();
        KillSim();
      }
      ASSERT_TRUE(TypeProgrammingFields());
    }
    if (c.Way == Journey::Download && (c.Then == Midway::KillSim || c.Then == Midway::NoiseBurst)) {
      // Some records in, the instrument goes or the line bursts with noise.
      ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) { return s.size() > 11 && Columns(s[11], 46, 48) >= "005"; },
                              60))
          << Dump();
      if (c.Then == Midway::KillSim) KillSim();
      if (c.Then == Midway::NoiseBurst) {
        ASSERT_TRUE(TellSim(Control(), "burst 40"));
      }
    }
    if (c.Way == Journey::Run && c.Then != Midway::PortHeld && c.Records.value_or(1) > 0) {
      // A run that stores readings: the first is due at once.
      ASSERT_TRUE(t.WaitFor("Sample:", 60)) << Dump();
      ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) { return s.size() > 2 && Columns(s[2], 71, 74) != "    "; }, 90))
          << Dump();
      if (c.Then == Midway::KillSim) KillSim();
      if (c.Then == Midway::NoiseBurst) {
        ASSERT_TRUE(TellSim(Control(), "burst 300"));
      }
      if (c.Then == Midway::GoSilent) {
        ASSERT_TRUE(TellSim(Control(), "silence"));
      }
    }

    for (const char* text : c.Shown) ASSERT_TRUE(t.WaitFor(text, c.GuardSeconds)) << "[" << text << "]\n" << Dump();
    if (c.Way == Journey::Run && c.Then != Midway::Nothing && c.Records) {
      // The run goes on after the fault: its next reading reaches the file.
      int stored = 0;
      ASSERT_TRUE(t.WaitUntil([&](const ScreenLines&) { return WholeRecords(stored) && stored >= *c.Records; },
                              c.GuardSeconds))
          << stored << " records\n"
          << Dump();
    }
    if (c.ResultLine) {
      const std::string line = t.Cells(12, 33, 52);
      EXPECT_TRUE(std::regex_match(line, std::regex(c.ResultLine))) << "[" << line << "]\n" << Dump();
    }
    // The frame around the result stands whole: nothing from the wire
    // reached the terminal as a control sequence.
    if (c.Way == Journey::SingleSample && c.Then != Midway::PortHeld) {
      EXPECT_EQ(t.Cells(12, 31, 31), "║") << Dump();
      EXPECT_EQ(t.Cells(13, 31, 31), "╚") << Dump();
      EXPECT_TRUE(t.Cells(1, 1, 80).find("Vantor Communications Interface Program") != std::string::npos) << Dump();
    }

    // No spin: a sleeping program costs a few ticks a second; the bound is
    // generous against a loaded machine, far below a spin's whole second.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = static_cast<double>(CpuTicks(pid) - cpuBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
    RecordProperty("cpu_seconds", std::to_string(cpu));
    RecordProperty("wall_seconds", std::to_string(wall));
    EXPECT_LT(cpu, 0.5 + 0.2 * wall) << cpu << " s of CPU in " << wall << " s";

    ASSERT_TRUE(LeaveAndQuit(c.Way));
    holder.reset();
    if (sim_) {
      EXPECT_TRUE(PortFree(Link()));
    }
    int records = 0;
    EXPECT_TRUE(WholeRecords(records));
    if (c.Records) {
      EXPECT_EQ(records, *c.Records);
    }
  }
};

TEST_P(SerialFaultMatrixE2eTest, ShowsWhatTheLineDidAndEndsWithoutHangingOrSpinning) { RunJourney(); }

const char* kPressAnyKey = "Press Any Key To Continue";

INSTANTIATE_TEST_SUITE_P(
    Faults, SerialFaultMatrixE2eTest,
    ::testing::Values(
        // The single sample: one units query, one reading request.
        SerialFaultCase{"SingleNoEcho", Journey::SingleSample, "no-echo", Midway::Nothing, {kPressAnyKey}, kNoSample},
        SerialFaultCase{
            "SingleLateEcho", Journey::SingleSample, "late-echo", Midway::Nothing, {kPressAnyKey}, kNoSample},
        SerialFaultCase{
            "SingleEchoAmongNoise", Journey::SingleSample, "echo-noise", Midway::Nothing, {kPressAnyKey}, kReadingLine},
        SerialFaultCase{"SingleGarbage",
                        Journey::SingleSample,
                        "garbage",
                        Midway::Nothing,
                        {kPressAnyKey},
                        R"(.+ [0-2][0-9]:[0-5][0-9]:[0-5][0-9])"},
        SerialFaultCase{
            "SingleShortReplies", Journey::SingleSample, "short", Midway::Nothing, {kPressAnyKey}, kNoSample},
        SerialFaultCase{"SingleNothingComesBack",
                        Journey::SingleSample,
                        "disconnected",
                        Midway::Nothing,
                        {kPressAnyKey},
                        kNoSample},
        SerialFaultCase{"SingleNotACommVersion",
                        Journey::SingleSample,
                        "noncomm",
                        Midway::Nothing,
                        {kPressAnyKey},
                        R"(/NCV mg/m3  [0-2][0-9]:[0-5][0-9]:[0-5][0-9])"},
        SerialFaultCase{"SinglePortHeld", Journey::SingleSample, "", Midway::PortHeld, {kNoResponse}},
        // The sampling run's start.
        SerialFaultCase{"RunEchoAmongNoise",
                        Journey::Run,
                        "echo-noise",
                        Midway::Nothing,
                        {"<ESC> to Halt Sampling"},
                        nullptr,
                        1,
                        90},
        SerialFaultCase{"RunNotACommVersion",
                        Journey::Run,
                        "noncomm",
                        Midway::Nothing,
                        {"NOT a Comm Version Instrument | <ESC> to Quit"},
                        nullptr,
                        0},
        SerialFaultCase{"RunPortHeld", Journey::Run, "", Midway::PortHeld, {kNoResponse}, nullptr, 0},
        // The download: H, T, F, then G until the end.
        SerialFaultCase{"DownloadNothingComesBack",
                        Journey::Download,
                        "disconnected",
                        Midway::Nothing,
                        {"No Data Received", kPressAnyKey},
                        nullptr,
                        0},
        SerialFaultCase{"DownloadShortReplies",
                        Journey::Download,
                        "short",
                        Midway::Nothing,
                        {"No Data Received", kPressAnyKey},
                        nullptr,
                        0},
        SerialFaultCase{"DownloadLateReplies",
                        Journey::Download,
                        "late-reply",
                        Midway::Nothing,
                        {"No Data Received", kPressAnyKey},
                        nullptr,
                        0},
        SerialFaultCase{"DownloadCutShort",
                        Journey::Download,
                        "short-download",
                        Midway::Nothing,
                        {"No Data Received", kPressAnyKey},
                        nullptr,
                        10},
        SerialFaultCase{"DownloadPortHeld", Journey::Download, "", Midway::PortHeld, {kNoResponse}, nullptr, 0},
        SerialFaultCase{
            "DownloadInstrumentGoesAway", Journey::Download, "", Midway::KillSim, {"No Data Received", kPressAnyKey}},
        // The programming: every command confirmed by its answer.
        SerialFaultCase{"ProgrammingNothingComesBack",
                        Journey::Programming,
                        "disconnected",
                        Midway::Nothing,
                        {"  NOT Set ", "   NOT Set   ", "Logger Clock Not Set", "Logger Memory Not Cleared",
                         kPressAnyKey}},
        SerialFaultCase{"ProgrammingShortReplies",
                        Journey::Programming,
                        "short",
                        Midway::Nothing,
                        {"  NOT Set ", "   NOT Set   ", "Logger Clock Not Set", kPressAnyKey}},
        SerialFaultCase{"ProgrammingReadBackWithLineEnd",
                        Journey::Programming,
                        "readback-line-end",
                        Midway::Nothing,
                        {"  NOT Set ", "   NOT Set   ", kPressAnyKey}},
        SerialFaultCase{"ProgrammingPortHeld", Journey::Programming, "", Midway::PortHeld, {kNoResponse}},
        SerialFaultCase{"ProgrammingInstrumentGoesAway",
                        Journey::Programming,
                        "",
                        Midway::KillSim,
                        {"  NOT Set ", "   NOT Set   ", "Logger Clock Not Set", "Logger Memory Not Cleared",
                         kPressAnyKey}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The journeys that wait out a long time-out of the program or the minute
// between two readings.
using SlowSerialFaultMatrixE2eTest = SerialFaultMatrixE2eTest;

TEST_P(SlowSerialFaultMatrixE2eTest, ShowsWhatTheLineDidAndEndsWithoutHangingOrSpinning) { RunJourney(); }

constexpr const char* kHalted = "Test HALTED: <ESC>= Done | P= Print Graph";

INSTANTIATE_TEST_SUITE_P(
    SlowFaults, SlowSerialFaultMatrixE2eTest,
    ::testing::Values(
        SerialFaultCase{"SingleSilence",
                        Journey::SingleSample,
                        "silence",
                        Midway::Nothing,
                        {"Timeout waiting for Data", kPressAnyKey},
                        kNoSample,
                        std::nullopt,
                        60},
        // Before the first reading, a reply that never comes halts the run.
        SerialFaultCase{
            "RunSilence", Journey::Run, "silence", Midway::Nothing, {"Data Not Received", kHalted}, nullptr, 0, 90},
        SerialFaultCase{
            "RunNoEcho", Journey::Run, "no-echo", Midway::Nothing, {"Data Not Received", kHalted}, nullptr, 0, 90},
        SerialFaultCase{
            "RunLateEcho", Journey::Run, "late-echo", Midway::Nothing, {"Data Not Received", kHalted}, nullptr, 0, 90},
        SerialFaultCase{
            "RunGarbage", Journey::Run, "garbage", Midway::Nothing, {"Data Not Received", kHalted}, nullptr, 0, 90},
        SerialFaultCase{
            "RunShortReplies", Journey::Run, "short", Midway::Nothing, {"Data Not Received", kHalted}, nullptr, 0, 90},
        SerialFaultCase{"RunNothingComesBack",
                        Journey::Run,
                        "disconnected",
                        Midway::Nothing,
                        {"Data Not Received", kHalted},
                        nullptr,
                        0,
                        90},
        // After it, the run goes on: noise between two readings changes
        // nothing, and a silent reply is stored as a reading of its own.
        SerialFaultCase{"RunNoiseBurstBetweenReadings",
                        Journey::Run,
                        "",
                        Midway::NoiseBurst,
                        {"<ESC> to Halt Sampling"},
                        nullptr,
                        2,
                        120},
        SerialFaultCase{
            "RunGoesSilentMidRun", Journey::Run, "", Midway::GoSilent, {"Data Not Received"}, nullptr, 2, 150},
        // A noise burst mid-download spoils a record or two; the download
        // goes on to the end of the logger's memory.
        SerialFaultCase{"DownloadNoiseBurst",
                        Journey::Download,
                        "",
                        Midway::NoiseBurst,
                        {kPressAnyKey},
                        nullptr,
                        std::nullopt,
                        120}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx::test
