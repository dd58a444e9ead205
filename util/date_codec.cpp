/*
 * Converts dates and times between numbers, 16-bit words and fixed-width texts, and dates to day
 * counts as well. The parsers read by position and the packers mask each field to its width, so
 * neither rejects an impossible value; DateExists and TimeExists are the separate test. The two
 * day-count functions let the year begin in March, which puts the leap day at its end.
 */
#include "util/date_codec.h"

namespace vtx {

namespace {

// Two characters: the tens digit then the units digit.
void AppendTwoDigits(std::string& out, int value) {
  // The second % brings negatives into 0-99: -1 gives 99, where one % would leave -1 and a
  // character below '0'.
  int v = ((value % 100) + 100) % 100;
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}

// A decimal field by position (first counts from 1). Characters are not
// checked: the callers build the texts or take them from the clock.
// Positions past the end of the text add nothing.
int DigitField(std::string_view text, std::size_t first, std::size_t length) {
  int value = 0;
  for (std::size_t i = first - 1; i < first - 1 + length && i < text.size(); ++i)
    value = value * 10 + (static_cast<unsigned char>(text[i]) - '0');
  return value;
}

}  // namespace

PackedDate PackDate(int month, int day, int year) {
  int counted;
  if (year >= 2028 && year <= 2099)
    // The seven-bit field ends at 2027; these years are kept as the
    // logger's two-digit years are (28-99), so the two digits shown stay right.
    counted = year - 2000;
  else if (year >= 1900) counted = year - 1900;
  else counted = year;  // already counted from 1900 (the logger's 0-99)
  // 15 March 1999 gives 99 * 512 + 2 * 32 + 14 = 50766.
  unsigned word = (static_cast<unsigned>(counted) << 9) & 0xFFFFu;
  // Month 0 wraps to 15 and unpacks as 16, and day 0 unpacks as 32; DateExists turns both down.
  word |= (static_cast<unsigned>(month - 1) & 15u) << 5;
  word |= static_cast<unsigned>(day - 1) & 31u;
  return static_cast<PackedDate>(word);
}

CalendarDate UnpackDate(PackedDate word) {
  CalendarDate d;
  d.Day = (word & 31) + 1;
  d.Month = ((word >> 5) & 15) + 1;
  d.Year = (word >> 9) + 1900;
  return d;
}

std::string FormatDate(int month, int day, int year) {
  std::string out;
  out.reserve(8);
  AppendTwoDigits(out, month);
  out += '/';
  AppendTwoDigits(out, day);
  out += '/';
  AppendTwoDigits(out, year % 100);
  return out;
}

std::string FormatDate(const CalendarDate& date) { return FormatDate(date.Month, date.Day, date.Year); }

CalendarDate ParseDate(std::string_view text) {
  CalendarDate d;
  d.Month = DigitField(text, 1, 2);
  d.Day = DigitField(text, 4, 2);
  // Ten characters mean a four-digit year; at other lengths two digits are read, and "99" becomes
  // 1999 below.
  d.Year = DigitField(text, 7, text.size() == 10 ? 4 : 2);
  if (d.Year <= 1900) d.Year += 1900;
  return d;
}

PackedTime PackTime(int hour, int minute, int second) {
  unsigned word = (static_cast<unsigned>(hour) << 11) & 0xFFFFu;
  word |= (static_cast<unsigned>(minute) & 63u) << 5;
  // Five bits hold 0-31, so seconds are halved and an odd one is lost: 59 is stored as 29 and
  // unpacks as 58.
  word |= (static_cast<unsigned>(second) >> 1) & 31u;
  return static_cast<PackedTime>(word);
}

ClockTime UnpackTime(PackedTime word) {
  ClockTime t;
  t.Second = (word & 31) * 2;
  t.Minute = (word >> 5) & 63;
  t.Hour = word >> 11;
  return t;
}

std::string FormatTime(int hour, int minute, int second) {
  std::string out;
  out.reserve(8);
  AppendTwoDigits(out, hour);
  out += ':';
  AppendTwoDigits(out, minute);
  out += ':';
  AppendTwoDigits(out, second);
  return out;
}

std::string FormatTime(const ClockTime& time) { return FormatTime(time.Hour, time.Minute, time.Second); }

ClockTime ParseTime(std::string_view text) {
  ClockTime t;
  t.Hour = DigitField(text, 1, 2);
  t.Minute = DigitField(text, 4, 2);
  t.Second = text.size() == 8 ? DigitField(text, 7, 2) : 0;
  return t;
}

long DaysFromCivil(int y, int m, int d) {
  // January and February count as months 10 and 11 of the year before. 1970-01-01 becomes year
  // 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates toward zero; the shift by 399 makes it round down, so yoe stays in 0-399
  // for negative years too.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CalendarDate CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes out the leap days gathered so far, so that dividing by 365 gives whole years: for day 0,
  // (135080 - 92 + 3 - 0) / 365 = 369.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  CalendarDate date;
  date.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.Year = static_cast<int>(yoe + era * 400 + (date.Month <= 2));
  return date;
}

bool DateExists(int year, int month, int day) {
  // The month is checked first because it indexes kDays below.
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool TimeExists(const ClockTime& time) {
  return time.Hour >= 0 && time.Hour <= 23 && time.Minute >= 0 && time.Minute <= 59 && time.Second >= 0 &&
         time.Second <= 59;
}

}  // namespace vtx
