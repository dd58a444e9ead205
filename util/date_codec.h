// Packed dates and times of the stored samples, and their fixed-width texts.
// The packed words are stored in data files, so their bit layouts are fixed:
//   date: bits 15-9 year - 1900 (mod 128), bits 8-5 month - 1, bits 4-0 day - 1
//   time: bits 15-11 hour, bits 10-5 minute, bits 4-0 second / 2
// All operations are pure and never fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtx {

using PackedDate = std::uint16_t;
using PackedTime = std::uint16_t;

struct CalendarDate {
  int Month = 0;
  int Day = 0;
  int Year = 0;  // full year; PackDate also takes a two-digit year 0-99
  bool operator==(const CalendarDate&) const = default;
};

struct ClockTime {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  bool operator==(const ClockTime&) const = default;
};

PackedDate PackDate(int month, int day, int year);
CalendarDate UnpackDate(PackedDate word);
// "MM/DD/YY", the year modulo 100.
std::string FormatDate(int month, int day, int year);
std::string FormatDate(const CalendarDate& date);
// "MM/DD/YY", "MM-DD-YY" or the clock's "MM-DD-YYYY", read by position.
CalendarDate ParseDate(std::string_view text);

PackedTime PackTime(int hour, int minute, int second);
ClockTime UnpackTime(PackedTime word);
// "HH:MM:SS".
std::string FormatTime(int hour, int minute, int second);
std::string FormatTime(const ClockTime& time);
// "HH:MM:SS" or "HH:MM" (second 0), read by position.
ClockTime ParseTime(std::string_view text);

// Days since 1970-01-01 of a calendar date (proleptic Gregorian), and back:
// for clocks that count seconds, not dates.
long DaysFromCivil(int year, int month, int day);
CalendarDate CivilFromDays(long days);

// Whether the calendar has the date (month 1 to 12, the day within its
// month, 29 February in the Gregorian leap years) and the clock the time
// (00:00:00 to 23:59:59). A packed word can hold either kind.
bool DateExists(int year, int month, int day);
bool TimeExists(const ClockTime& time);

}  // namespace vtx
