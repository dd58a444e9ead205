// The texts of the programming commands: the interval and the set-point as
// typed, the clock from the PC clock, and the firmware revision.
#include <gtest/gtest.h>

#include <ostream>

#include "logger/program_commands.h"

namespace vtx {
namespace {

struct TextCase {
  std::string Typed;
  std::string Sent;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.Typed << "\" -> " << c.Sent; }
// Turns the typed text into a valid test name. Blanks are kept as underscores because their
// position tells cases apart: "7 " gives 7_ and " 7" gives _7.
std::string CaseName(const std::string& typed) {
  std::string name;
  for (char ch : typed) name += ch == '.' ? "p" : ch == ' ' ? "_" : std::string(1, ch);
  return name.empty() ? "empty" : name;
}

class Interval : public ::testing::TestWithParam<TextCase> {};
TEST_P(Interval, IsTwoCharactersAt60AtMost) { EXPECT_EQ(NormaliseInterval(GetParam().Typed), GetParam().Sent); }
// A single digit is padded with a zero whichever side its blank is on, two blanks count as 00, and
// 61 and 75 are cut to 60.
INSTANTIATE_TEST_SUITE_P(Typed, Interval,
                         ::testing::Values(TextCase{"  ", "00"}, TextCase{"75", "60"}, TextCase{"7 ", "07"},
                                           TextCase{" 7", "07"}, TextCase{"60", "60"}, TextCase{"61", "60"},
                                           TextCase{"15", "15"}),
                         [](const auto& info) { return CaseName(info.param.Typed); });

class SetPoint : public ::testing::TestWithParam<TextCase> {};
TEST_P(SetPoint, IsSixDigitsByThePositionOfTheFullStop) {
  EXPECT_EQ(NormaliseSetPoint(GetParam().Typed), GetParam().Sent);
}
// The result counts thousandths: 12.5 becomes 012500 and .05 becomes 000050. Without a full stop
// the digits are whole units, so 50 gives 050000. A full stop in the last place, as in "123.",
// leaves the text as it was typed.
INSTANTIATE_TEST_SUITE_P(Typed, SetPoint,
                         ::testing::Values(TextCase{"    ", "000000"}, TextCase{".999", "000999"},
                                           TextCase{"50  ", "050000"}, TextCase{"5   ", "005000"},
                                           TextCase{".05 ", "000050"}, TextCase{"1.5 ", "001500"},
                                           TextCase{"12.5", "012500"}, TextCase{" .5 ", "000500"},
                                           TextCase{"123.", "123."}),
                         [](const auto& info) { return CaseName(info.param.Typed); });

// The date text runs month, day, year, but the command wants the year first and only its last two
// digits: 07-04-1996 becomes 960704 after the A.
TEST(ClockCommand, TakesYearMonthDayAndTimeFromTheClockTexts) {
  EXPECT_EQ(ClockCommand("07-04-1996", "14:30:05"), "A960704143005");
  EXPECT_EQ(ClockCommand("12-31-2026", "00:00:59"), "A261231000059");
}

// The prefix is matched with its case, and a missing letter or an empty reply falls back to A. F
// and G mark the two sides of the limit for the double check.
TEST(FirmwareRevision, IsTheLetterAfterThePrefixOrA) {
  EXPECT_EQ(FirmwareRevision("MEMSTOR REV G"), 'G');
  EXPECT_EQ(FirmwareRevision("MEMSTOR REV H\r\n"), 'H');
  EXPECT_EQ(FirmwareRevision("MEMSTOR REV "), 'A');
  EXPECT_EQ(FirmwareRevision("memstor rev H"), 'A');
  EXPECT_EQ(FirmwareRevision(""), 'A');
  EXPECT_FALSE(SupportsDoubleCheck('F'));
  EXPECT_TRUE(SupportsDoubleCheck('G'));
}

}  // namespace
}  // namespace vtx
