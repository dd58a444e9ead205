// Programming the logger on virtual time against the simulated logger: the
// commands on the wire for what was typed, the double-check option by the
// firmware revision and the configuration, the read-back statuses, refused
// clock and clear, ESC in either field, the screen per instrument type and a
// missing port.
#include <gtest/gtest.h>

#include <ostream>

#include "logger/program_logger.h"
#include "tests/logger/logger_support.h"
#include "ui/background_screen.h"
#include "core/keys.h"
#include "ui/toolkit.h"
#include "tests/support/config_bytes.h"

namespace vtx {
namespace {

using test::MessageWatch;
using test::World;

class Program : public test::ScenarioTest {};

// The PC clock at which the clock command reads 07-04-1996 14:30:05: the
// revision, option, interval and set-point exchanges take 1.4 s before it.
void SetTheClock(World& w) { w.host.SetTime(1996, 7, 4, 14, 30, 4); }

// Types both fields; the programming then runs to its key prompt.
void ProgramToKeyPrompt(World& w, const std::string& interval, const std::string& setPoint) {
  w.host.Type(interval);
  w.host.PressEnter();
  w.host.Type(setPoint);
  w.host.PressEnter();
  EXPECT_THROW(ProgramLogger(w.ctx), test::ScriptEnded);
  EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos) << w.Row(25);
  EXPECT_FALSE(w.port.IsOpen());
}

struct TypedCase {
  std::string Interval, SetPoint;
  std::string IntervalCommand, SetPointCommand;
};
void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << '"' << c.Interval << "\" and \"" << c.SetPoint << "\" -> " << c.IntervalCommand << " " << c.SetPointCommand;
}

class ProgramTyped : public Program, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(ProgramTyped, SendsEachCommandAndConfirmsItByItsReadBack) {
  const TypedCase& c = GetParam();
  World w;
  SetTheClock(w);
  ProgramToKeyPrompt(w, c.Interval, c.SetPoint);
  EXPECT_EQ(w.instrument.ReceivedBytes(),
            "K"
            "O0" +
                c.IntervalCommand + "S" + c.SetPointCommand +
                "T"
                "A960704143005"
                "B");
  EXPECT_EQ(w.Row(13, 43, 55), c.IntervalCommand.substr(1) + " " + "  SET     ");
  EXPECT_EQ(w.Row(19, 43, 59), "     SET         ");
  EXPECT_EQ(w.instrument.LoggerClock(), "960704143005");
  EXPECT_TRUE(w.instrument.LoggerMemory().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ProgramTyped,
    ::testing::Values(TypedCase{"", "", "C00", "D000000"}, TypedCase{"75", ".999", "C60", "D000999"},
                      TypedCase{"7", "50", "C07", "D050000"}, TypedCase{"15", ".05", "C15", "D000050"},
                      TypedCase{"60", "1.5", "C60", "D001500"}, TypedCase{"1", "12.5", "C01", "D012500"}),
    [](const auto& info) { return info.param.IntervalCommand + info.param.SetPointCommand; });

struct RevisionCase {
  std::string Name;
  char Revision;
  std::int16_t DoubleCheck;
  std::string Option;  // what follows "K" on the wire
  bool Warned;
};
void PrintTo(const RevisionCase& c, std::ostream* os) { *os << c.Name; }

class ProgramRevision : public Program, public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(ProgramRevision, SendsTheOptionOnlyToFirmwareGOrLater) {
  const RevisionCase& c = GetParam();
  World w;
  w.instrument.SetRevision(c.Revision);
  w.ctx.config.DoubleCheck = c.DoubleCheck;
  MessageWatch title(w, 1);
  if (c.Warned) w.host.Type("x", 5);  // for the warning, a while after it stands
  ProgramToKeyPrompt(w, "5", ".05");
  const std::string sent = w.instrument.ReceivedBytes();
  EXPECT_EQ(sent.substr(0, 1 + c.Option.size() + 3), "K" + c.Option + "C05");
  EXPECT_EQ(title.Saw("The Data Logger Firmware Does Not Support 'Double Check High Readings'"), c.Warned);
  EXPECT_EQ(test::WarningBeeps(w), c.Warned ? 1 : 0);
  // The title is back after the warning.
  if (c.Warned) {
    EXPECT_NE(w.Row(1).find(kProgramTitle), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Firmware, ProgramRevision,
                         ::testing::Values(RevisionCase{"F_On", 'F', -1, "", true},
                                           RevisionCase{"F_Off", 'F', 0, "", true},
                                           RevisionCase{"G_On", 'G', -1, "O1", false},
                                           RevisionCase{"G_Off", 'G', 0, "O0", false},
                                           RevisionCase{"H_On", 'H', -1, "O1", false}),
                         [](const auto& info) { return info.param.Name; });

TEST_F(Program, AReadBackWithATrailingLineEndShowsNotSet) {
  World w;
  w.instrument.Faults().ReadBackLineEnd = true;
  ProgramToKeyPrompt(w, "5", ".05");
  EXPECT_EQ(w.Row(13, 43, 55), "05   NOT Set ");
  EXPECT_EQ(w.Row(19, 43, 59), "   NOT Set       ");
  // The exchange went on to the end all the same.
  EXPECT_EQ(w.instrument.ReceivedBytes().back(), 'B');
}

TEST_F(Program, ARefusedClockOrClearShowsItsMessageAndGoesOn) {
  struct Case {
    bool Clock, Clear;
  };
  for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    World w;
    w.instrument.Faults().RefuseClock = c.Clock;
    w.instrument.Faults().RefuseClear = c.Clear;
    MessageWatch messages(w);
    ProgramToKeyPrompt(w, "5", ".05");
    EXPECT_EQ(messages.Saw("Logger Clock Not Set"), c.Clock) << c.Clock << c.Clear;
    EXPECT_EQ(messages.Saw("Logger Memory Not Cleared"), c.Clear) << c.Clock << c.Clear;
    EXPECT_EQ(test::WarningBeeps(w), int{c.Clock} + int{c.Clear});
    EXPECT_EQ(w.instrument.ReceivedBytes().back(), 'B');
  }
}

// Only the exact answer confirms the clock or the clear: an echo with a line
// end after it counts as refused, with the step's message and one warning
// beep, and the exchange goes on to the end.
struct LineEndCase {
  std::string Name;
  bool Clock, Clear;  // which answer ends with CR LF
  std::string Message;
};
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.Name; }

class ProgramLineEnd : public Program, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(ProgramLineEnd, AnAnswerWithALineEndAfterItIsRefused) {
  const LineEndCase& c = GetParam();
  World w;
  SetTheClock(w);
  w.instrument.Faults().ClockLineEnd = c.Clock;
  w.instrument.Faults().ClearLineEnd = c.Clear;
  MessageWatch messages(w);
  ProgramToKeyPrompt(w, "5", ".05");
  EXPECT_TRUE(messages.Saw(c.Message)) << c.Message;
  for (const char* other : {"Logger Clock Not Set", "Logger Memory Not Cleared"}) {
    if (other != c.Message) {
      EXPECT_FALSE(messages.Saw(other)) << other;
    }
  }
  EXPECT_EQ(test::WarningBeeps(w), 1);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "KO0C05SD000050TA960704143005B");
  // The read-backs before them were exact.
  EXPECT_EQ(w.Row(13, 43, 55), "05   SET     ");
  EXPECT_EQ(w.Row(19, 43, 59), "     SET         ");
}

INSTANTIATE_TEST_SUITE_P(Answers, ProgramLineEnd,
                         ::testing::Values(LineEndCase{"ClockEcho", true, false, "Logger Clock Not Set"},
                                           LineEndCase{"ClearAnswer", false, true, "Logger Memory Not Cleared"}),
                         [](const auto& info) { return info.param.Name; });

TEST_F(Program, EscInTheSetPointFieldSendsNeitherClockNorClear) {
  World w;
  w.host.Type("5");
  w.host.PressEnter();
  w.host.Type(".05");
  w.host.PressEsc();
  ProgramLogger(w.ctx);  // returns without waiting for a key
  EXPECT_EQ(w.instrument.ReceivedBytes(), "KO0C05S");
  EXPECT_EQ(w.instrument.IntervalCommand(), "C05");
  EXPECT_EQ(w.instrument.SetPointCommand(), "D000050");  // as it was
  EXPECT_FALSE(w.instrument.LoggerMemory().empty());
  EXPECT_FALSE(w.port.IsOpen());
  // The whole screen is the background again.
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(w.Row(row), std::string(80, '\xB1')) << row;
}

TEST_F(Program, EscInTheIntervalFieldSendsNothingMore) {
  World w;
  w.host.PressEsc();
  ProgramLogger(w.ctx);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "KO0");
  EXPECT_FALSE(w.port.IsOpen());
  EXPECT_EQ(w.FindRow("Sample Interval:"), 0);
}

TEST_F(Program, OtherExitKeysEditTheFieldAgain) {
  World w;
  w.host.Type("5");
  w.host.Press(Key::Ascii(ascii::Tab));  // TAB
  w.host.Press(Key::Extended(scan::Down));
  w.host.PressEnter();
  w.host.Type("1.5");
  w.host.Press(Key::Extended(scan::Up));
  w.host.PressEnter();
  EXPECT_THROW(ProgramLogger(w.ctx), test::ScriptEnded);
  EXPECT_EQ(w.instrument.ReceivedBytes().substr(0, 15), "KO0C05SD001500T");
}

TEST_F(Program, TheKeyAtTheEndClearsTheBoxesAndTheMessageLine) {
  World w;
  DrawBackgroundScreen(w.ctx);
  w.host.Type("5");
  w.host.PressEnter();
  w.host.Type(".05");
  w.host.PressEnter();
  w.host.Type("x");
  ProgramLogger(w.ctx);
  EXPECT_FALSE(w.host.KeysLeft());
  for (int row = 6; row <= 21; ++row) EXPECT_EQ(w.Row(row, 20, 65), std::string(46, '\xB1')) << row;
  EXPECT_EQ(w.Row(25), std::string(80, ' '));
  EXPECT_EQ(w.ctx.screen.CurrentColors, BackgroundColors);
}

struct LayoutCase {
  int Type;
  int BoxColumn, BoxWidth;
  std::string SetPointLine;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "type " << c.Type; }

class ProgramLayoutScreen : public Program, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ProgramLayoutScreen, PlacesTheBoxesAndTextsByInstrumentType) {
  const LayoutCase& c = GetParam();
  World w;
  w.ctx.config = test::WithInstrumentType(w.ctx.config, c.Type);
  EXPECT_THROW(ProgramLogger(w.ctx), test::ScriptEnded);  // in the interval field
  // The warning box, centred at row 6 in white on magenta.
  EXPECT_EQ(w.Row(7, 14, 66), "\xBA Changing These Parameters Will Erase Stored Data! \xBA");
  EXPECT_EQ(w.Attr(7, 16), 0x5F);
  EXPECT_EQ(w.Row(25).substr(24, 32), "\x11\xC4\xD9=Set Parameters | <ESC>=Abort");
  EXPECT_EQ(w.Row(12, 24, 57), "\xC9" + std::string(32, '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(13, 24, 57), "\xBA Sample Interval:    (0-60) min \xBA");
  EXPECT_EQ(w.Row(18, c.BoxColumn, c.BoxColumn + c.BoxWidth - 1),
            "\xC9" + std::string(static_cast<std::size_t>(c.BoxWidth - 2), '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(19, c.BoxColumn + 3, c.BoxColumn + 2 + static_cast<int>(c.SetPointLine.size())), c.SetPointLine);
  EXPECT_EQ(w.Row(20, c.BoxColumn, c.BoxColumn), "\xC8");
}

INSTANTIATE_TEST_SUITE_P(Types, ProgramLayoutScreen,
                         ::testing::Values(LayoutCase{548, 21, 40, "Alarm Setpoint:      (.000-50) ppm"},
                                           LayoutCase{726, 19, 44, "Alarm Setpoint:      (.000-.999) mg/m3"},
                                           LayoutCase{100, 28, 28, "Alarm Setpoint:      "}),
                         [](const auto& info) { return std::to_string(info.param.Type); });

TEST_F(Program, TheStatusFillerFollowsTheSetPointStatusByType) {
  World w;
  w.ctx.config.Instrument = InstrumentModel::Ppm548;
  ProgramToKeyPrompt(w, "5", "5");
  // Box at column 21: the status at column 45 covers the range and the
  // units; no filler follows it.
  EXPECT_EQ(w.Row(19, 24, 60),
            "Alarm Setpoint: 5    "
            "     SET       \xBA");
}

TEST_F(Program, AMissingPortSendsNothing) {
  World w;
  w.instrument.SetPlugged(false);
  EXPECT_THROW(ProgramLogger(w.ctx), test::ScriptEnded);  // the probe box waits for its key
  EXPECT_NE(w.Row(11).find("No Response On ComPort #2"), std::string::npos);
  EXPECT_EQ(w.instrument.ReceivedBytes(), "");
}

}  // namespace
}  // namespace vtx
