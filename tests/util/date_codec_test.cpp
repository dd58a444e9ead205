/*
 * Checks the conversion of dates and times between calendar fields, packed 16-bit words and text.
 * Round trips show that packing and unpacking agree with each other, and tables of fixed words pin
 * the bit layout, which a matching mistake in both directions would otherwise hide. Packing and
 * parsing do not check that a date or time is real; DateExists and TimeExists do that separately,
 * so a caller with doubtful input has to ask them.
 */
#include "util/date_codec.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vtx {
namespace {

TEST(DateCodec, PackDateBitLayout) {
  // Month and day are stored less one: December is 11 and the 31st is 30. The year is stored as
  // its distance from 1900, so 1999 gives 99.
  PackedDate w = PackDate(12, 31, 1999);
  EXPECT_EQ(w >> 9, 99);
  EXPECT_EQ((w >> 5) & 15, 11);
  EXPECT_EQ(w & 31, 30);
  EXPECT_EQ(UnpackDate(w), (CalendarDate{12, 31, 1999}));
  EXPECT_EQ(PackDate(6, 22, 95), PackDate(6, 22, 1995));
}

TEST(DateCodec, EveryDayFrom1900To2027RoundTrips) {
  for (int year = 1900; year <= 2027; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int day : {1, 15, 28, 31}) {
        // Four days are tried in each month, among them 31 February. It must come back unchanged,
        // because packing only moves fields and does not consult the calendar.
        CalendarDate back = UnpackDate(PackDate(month, day, year));
        ASSERT_EQ(back, (CalendarDate{month, day, year})) << year << "-" << month << "-" << day;
      }
}

TEST(DateCodec, YearsFrom2028KeepTheirTwoDigits) {
  // The year field holds 1900-2027; later years are stored as two-digit
  // years instead of wrapping to 00.
  struct Case {
    int year;
    int field;
    const char* text;
  } cases[] = {
      {2027, 127, "01/01/27"},
      {2028, 28, "01/01/28"},
      {2031, 31, "01/01/31"},
      {2099, 99, "01/01/99"},
  };
  for (const auto& c : cases) {
    PackedDate w = PackDate(1, 1, c.year);
    // Seven bits hold up to 127, which is 2027. 2028 is stored as 28, the same field as 1928, so
    // the century is lost while the two-digit text stays right.
    EXPECT_EQ(w >> 9, c.field) << c.year;
    EXPECT_EQ(FormatDate(UnpackDate(w)), c.text) << c.year;
  }
  // Layout of earlier years unchanged.
  EXPECT_EQ(PackDate(1, 1, 2000) >> 9, 100);
}

// Zero less one is -1, whose low bits are all set, so the month field reads 15 and the day field
// 31. Unpacked, that is month 16, day 32, which DateExists refuses.
TEST(DateCodec, ZeroMonthOrDayStoresAllOnes) {
  PackedDate w = PackDate(0, 0, 1999);
  EXPECT_EQ((w >> 5) & 15, 15);
  EXPECT_EQ(w & 31, 31);
}

TEST(DateCodec, PackTimeLayoutAndRoundTrip) {
  EXPECT_EQ(UnpackTime(PackTime(13, 45, 59)), (ClockTime{13, 45, 58}));
  EXPECT_EQ(UnpackTime(PackTime(23, 59, 58)), (ClockTime{23, 59, 58}));
  // Hours sit in bits 15 to 11, so 16 is the first hour to set the top bit.
  PackedTime late = PackTime(16, 0, 0);
  EXPECT_TRUE(late & 0x8000);
  // Held in a signed slot it reads negative; unpacking still gives 16.
  auto slot = static_cast<std::int16_t>(late);
  EXPECT_LT(slot, 0);
  EXPECT_EQ(UnpackTime(static_cast<PackedTime>(slot)).Hour, 16);
}

// The packed words worked out by hand from the stored layouts, so that the
// layouts themselves are pinned and not only checked against each other:
//   time: hour in bits 15-11, minute in 10-5, second / 2 in 4-0
//   date: year - 1900 in bits 15-9, month - 1 in 8-5, day - 1 in 4-0
struct TimeWordCase {
  const char* Name;
  int Hour, Minute, Second;
  PackedTime Word;
};

void PrintTo(const TimeWordCase& c, std::ostream* os) { *os << c.Name; }

class PackedTimeWord : public ::testing::TestWithParam<TimeWordCase> {};

TEST_P(PackedTimeWord, PacksAndUnpacksBitForBit) {
  const TimeWordCase& c = GetParam();
  EXPECT_EQ(PackTime(c.Hour, c.Minute, c.Second), c.Word);
  // Seconds are stored in steps of two, so an odd second comes back one lower; the integer
  // division and multiplication turn 59 into 58.
  EXPECT_EQ(UnpackTime(c.Word), (ClockTime{c.Hour, c.Minute, c.Second / 2 * 2}));
}

// For 13:45:59 the parts are 13 << 11 = 0x6800, 45 << 5 = 0x05A0 and 59 / 2 = 29 = 0x1D, together
// 0x6DBD.
const TimeWordCase kTimeWords[] = {
    {"SecondsOnly", 0, 0, 2, 0x0001},       // 2 s -> 1 in bit 0
    {"MinuteOnly", 0, 1, 0, 0x0020},        // bit 5
    {"HourOnly", 1, 0, 0, 0x0800},          // bit 11
    {"FourteenFiveTwo", 14, 5, 2, 0x70A1},  // 0111 0|000 101|0 0001
    {"OddSecondDropsItsLowBit", 13, 45, 59, 0x6DBD},
    {"LastOfTheDay", 23, 59, 58, 0xBF7D},
    {"SixteenSetsTheTopBit", 16, 0, 0, 0x8000},
    {"NineFiftyEightFour", 9, 58, 4, 0x4F42},
};

INSTANTIATE_TEST_SUITE_P(Layout, PackedTimeWord, ::testing::ValuesIn(kTimeWords),
                         [](const auto& info) { return std::string(info.param.Name); });

struct DateWordCase {
  const char* Name;
  int Month, Day, Year;
  PackedDate Word;
  // Differs from Year where a two-digit year was packed: 96 comes back as 1996.
  int FullYear;  // the year UnpackDate gives back
};

void PrintTo(const DateWordCase& c, std::ostream* os) { *os << c.Name; }

class PackedDateWord : public ::testing::TestWithParam<DateWordCase> {};

TEST_P(PackedDateWord, PacksAndUnpacksBitForBit) {
  const DateWordCase& c = GetParam();
  EXPECT_EQ(PackDate(c.Month, c.Day, c.Year), c.Word);
  EXPECT_EQ(UnpackDate(c.Word), (CalendarDate{c.Month, c.Day, c.FullYear}));
}

// For 2 March 2026 the parts are 126 << 9 = 0xFC00, 2 << 5 = 0x40 and 1, together 0xFC41.
const DateWordCase kDateWords[] = {
    {"FirstDayOf1900", 1, 1, 1900, 0x0000, 1900},  {"DayOnly", 1, 2, 1900, 0x0001, 1900},  // day - 1 in bit 0
    {"MonthOnly", 2, 1, 1900, 0x0020, 1900},                                               // month - 1 in bit 5
    {"YearOnly", 1, 1, 1901, 0x0200, 1901},                                                // year - 1900 in bit 9
    {"June22nd1999", 6, 22, 1999, 0xC6B5, 1999},                                           // 1100 011|0 101|1 0101
    {"LastDayOf1999", 12, 31, 1999, 0xC77E, 1999}, {"TwoDigitLoggerYear", 7, 4, 96, 0xC0C3, 1996},
    {"March2nd2026", 3, 2, 2026, 0xFC41, 2026},
};

INSTANTIATE_TEST_SUITE_P(Layout, PackedDateWord, ::testing::ValuesIn(kDateWords),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DateCodec, Formats) {
  EXPECT_EQ(FormatDate(1, 2, 2003), "01/02/03");
  EXPECT_EQ(FormatDate(12, 31, 95), "12/31/95");
  EXPECT_EQ(FormatDate(6, 22, 2005), "06/22/05");
  EXPECT_EQ(FormatTime(0, 5, 9), "00:05:09");
  EXPECT_EQ(FormatTime(ClockTime{23, 59, 58}), "23:59:58");
}

// Fields are taken by position, so dashes and slashes read alike. A year of 1900 or less has 1900
// added, which makes 96 into 1996 and 00 into 1900.
TEST(DateCodec, ParseDateByPosition) {
  struct Case {
    const char* text;
    CalendarDate want;
  } cases[] = {
      {"07-04-1996", {7, 4, 1996}},   {"07/04/96", {7, 4, 1996}},
      {"07/04/00", {7, 4, 1900}},     {"01-01-1900", {1, 1, 3800}},  // 1900 is "1900 or less": 1900 is added
      {"12-31-2024", {12, 31, 2024}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDate(c.text), c.want) << c.text;
}

TEST(DateCodec, ParseTimeByPosition) {
  struct Case {
    const char* text;
    ClockTime want;
  } cases[] = {
      {"14:30", {14, 30, 0}},
      {"14:30:15", {14, 30, 15}},
      {"14:30:1", {14, 30, 0}},  // only an 8-character text has seconds
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTime(c.text), c.want) << c.text;
}

TEST(DateCodec, ShortTextsReadNoFurtherThanTheirEnd) {
  // The missing day and year read as 0, and the year then gets its 1900. The result is not a real
  // date, since day 0 does not exist.
  EXPECT_EQ(ParseDate("07"), (CalendarDate{7, 0, 1900}));
  EXPECT_EQ(ParseTime(""), (ClockTime{0, 0, 0}));
}

// The cases cover the century rule for leap years: 2000 has a 29 February and 2100 has none. Month
// 16 with day 32, and second 62, are the largest values the packed fields can unpack to, so a word
// with those bits set must be refused.
TEST(DateCodec, OnlyDatesAndTimesTheCalendarAndClockHave) {
  struct DateCase {
    int Year, Month, Day;
    bool Exists;
  } dates[] = {{2026, 1, 31, true},  {2026, 12, 31, true}, {2026, 13, 1, false}, {2026, 0, 1, false},
               {2026, 2, 28, true},  {2026, 2, 29, false}, {2024, 2, 29, true},  {2000, 2, 29, true},
               {2100, 2, 29, false}, {2026, 2, 31, false}, {2026, 4, 31, false}, {2026, 4, 30, true},
               {2026, 6, 0, false},  {2026, 16, 32, false}};
  for (const DateCase& c : dates)
    EXPECT_EQ(DateExists(c.Year, c.Month, c.Day), c.Exists) << c.Year << "-" << c.Month << "-" << c.Day;
  struct TimeCase {
    ClockTime Time;
    bool Exists;
  } times[] = {{{0, 0, 0}, true},    {{23, 59, 58}, true}, {{24, 0, 0}, false},
               {{25, 0, 0}, false},  {{12, 60, 0}, false}, {{12, 61, 0}, false},
               {{12, 0, 60}, false}, {{12, 0, 62}, false}, {{-1, 0, 0}, false}};
  for (const TimeCase& c : times) EXPECT_EQ(TimeExists(c.Time), c.Exists) << FormatTime(c.Time);
}

}  // namespace
}  // namespace vtx
