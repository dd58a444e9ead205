// Worked as the span's figures are: times in seconds, exposure in
// thousandths x seconds, each record's standing time clipped to the shift.
#include "report/shifts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "records/alarm_step.h"

namespace vtx {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kFifteenMinutes = 15 * 60;

// Rounds down for negative numbers too, where / would round towards zero: FloorDiv(-1, 86400) is
// -1, not 0. b must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The part of [from, from + length) inside [start, end), in seconds.
std::int64_t Inside(std::int64_t from, std::int64_t length, std::int64_t start, std::int64_t end) {
  return std::max<std::int64_t>(0, std::min(from + length, end) - std::max(from, start));
}

// The alarm check's comparison, on the value as the instrument held it: a
// high-limit status stands above any limit.
bool AtOrAbove(const TimedRecord& rec, double limit) {
  // Both sides are narrowed to float, so the last double bits of a product such as 3 x the limit
  // do not decide the comparison.
  return AlarmStep(false, Level(static_cast<float>(rec.Value.Value())), static_cast<float>(limit)).Above;
}

// A record stands until the next one, but no longer than the interval; the last stands for a whole
// interval. With an interval of 60 s, records at 0, 20 and 200 stand 20, 60 and 60 s.
std::vector<std::int64_t> StandingSeconds(const Timeline& line) {
  const auto& r = line.Records;
  std::vector<std::int64_t> seconds(r.size(), 0);
  for (std::size_t i = 0; i < r.size(); ++i)
    seconds[i] = i + 1 < r.size() ? std::min(r[i + 1].Time - r[i].Time, line.Interval) : line.Interval;
  return seconds;
}

// The exposure of the readings inside [from, to).
std::int64_t ExposureBetween(const Timeline& line, const std::vector<std::int64_t>& sampled, std::size_t firstRecord,
                             std::int64_t from, std::int64_t to) {
  // Stops at the first record at or after the end, so the records must be in time order.
  std::int64_t sum = 0;
  for (std::size_t i = firstRecord; i < line.Records.size() && line.Records[i].Time < to; ++i)
    sum += line.Records[i].Thousandths() * Inside(line.Records[i].Time, sampled[i], from, to);
  return sum;
}

constexpr StandardLimits kAcgih{"acgih",      "ACGIH TLV-TWA 0.025 mg/m3 over 8 h, with the excursion rule",
                                0.025,        std::nullopt,
                                std::nullopt, 8};
constexpr StandardLimits kNiosh{"niosh", "NIOSH REL 0.05 mg/m3 over a 10-hour shift, ceiling 0.1 mg/m3",
                                0.05,    std::nullopt,
                                0.1,     10};
constexpr StandardLimits kCalOsha{"cal-osha", "Cal/OSHA PEL 0.025 mg/m3 over 8 h, ceiling 0.1 mg/m3",
                                  0.025,      std::nullopt,
                                  0.1,        8};

}  // namespace

std::optional<ShiftPattern> ParseShift(const std::string& text) {
  // HH:MM+H
  if (text.size() < 7 || text[2] != ':' || text[5] != '+') return std::nullopt;
  // The digit check comes first because from_chars would take a minus sign and stop quietly at a
  // stray character; a number too large for int fails through its error code.
  auto number = [&](std::size_t from, std::size_t length, int& value) {
    if (length == 0) return false;
    for (std::size_t i = from; i < from + length; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return std::from_chars(text.data() + from, text.data() + from + length, value).ec == std::errc{};
  };
  int hour = 0, minute = 0, hours = 0;
  if (!number(0, 2, hour) || !number(3, 2, minute) || !number(6, text.size() - 6, hours)) return std::nullopt;
  // 07:30+8 gives StartMinute 450 and Hours 8; 24:00 is refused, and so is +0.
  if (hour > 23 || minute > 59 || hours < 1 || hours > 24) return std::nullopt;
  return ShiftPattern{hour * 60 + minute, hours};
}

std::string ShiftText(const ShiftPattern& shift) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d+%d", shift.StartMinute / 60, shift.StartMinute % 60, shift.Hours);
  return text;
}

std::optional<Standard> ParseStandard(const std::string& name) {
  if (name == "acgih") return Standard::Acgih;
  if (name == "niosh") return Standard::Niosh;
  if (name == "cal-osha") return Standard::CalOsha;
  return std::nullopt;
}

const StandardLimits& LimitsOf(Standard standard) {
  switch (standard) {
    case Standard::Acgih: return kAcgih;
    case Standard::Niosh: return kNiosh;
    case Standard::CalOsha: break;
  }
  return kCalOsha;
}

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass: return "pass";
    case Verdict::Fail: return "fail";
    case Verdict::NotApplicable: break;
  }
  return "n/a";
}

// Works in two passes: first the distinct shift starts are collected from the record times, then
// each shift's figures are summed in one walk over the records that reach into it. Both passes
// need the records in time order.
std::vector<ShiftFigures> ComputeShifts(const Timeline& line, const SurveyLimits& limits) {
  const ShiftPattern pattern = limits.ShiftInForce();
  const std::int64_t offset = static_cast<std::int64_t>(pattern.StartMinute) * 60;
  const std::int64_t length = static_cast<std::int64_t>(pattern.Hours) * 3600;
  const auto& r = line.Records;
  const std::vector<std::int64_t> standing = StandingSeconds(line);
  const std::vector<std::int64_t> sampled = SampledSeconds(line);

  // The shift of each record, if it falls in one; shifts no longer than a
  // day never overlap, so there is at most one.
  std::vector<std::int64_t> starts;
  for (const TimedRecord& rec : r) {
    // With shifts from 22:00, a record at 01:00 on day 0 gives 3600 - 79200 = -75600, floored to
    // day -1, so its shift starts at -7200, 22:00 the evening before.
    const std::int64_t start = FloorDiv(rec.Time - offset, kDay) * kDay + offset;
    // A record in the gap between shifts opens none, and comparing with the last start is enough
    // because times do not go back.
    if (rec.Time < start + length && (starts.empty() || starts.back() != start)) starts.push_back(start);
  }

  std::vector<ShiftFigures> shifts;
  std::size_t from = 0;  // the first record that may stand inside the shift
  for (const std::int64_t start : starts) {
    const std::int64_t end = start + length;
    // Passes records that have stopped standing by the start. The second test keeps a record
    // exactly at the start even when it stands for no time. The index carries on into the next
    // shift, as starts only rise.
    while (from < r.size() && r[from].Time + std::max(standing[from], std::int64_t{0}) <= start && r[from].Time < start)
      ++from;
    ShiftFigures s;
    s.Start = start;
    s.End = end;
    std::int64_t sampledSeconds = 0, exposure = 0, ceilingSeconds = 0, triple = 0;
    int quintuple = 0;
    // In the unit of the window sums, thousandths x seconds: a STEL of 0.05 makes 0.05 x 1000 x
    // 900 = 45000.
    const double stelExposure = limits.Stel ? *limits.Stel * 1000.0 * kFifteenMinutes : 0;
    bool inExcursion = false;
    int excursions = 0;
    std::optional<std::int64_t> lastExcursionEnd;
    for (std::size_t i = from; i < r.size() && r[i].Time < end; ++i) {
      const TimedRecord& rec = r[i];
      const std::int64_t sampledInside = Inside(rec.Time, sampled[i], start, end);
      const std::int64_t standingInside = Inside(rec.Time, standing[i], start, end);
      sampledSeconds += sampledInside;
      exposure += rec.Thousandths() * sampledInside;
      if (limits.Ceiling && AtOrAbove(rec, *limits.Ceiling)) ceilingSeconds += standingInside;
      if (limits.Twa && AtOrAbove(rec, 3 * *limits.Twa)) triple += standingInside;
      if (rec.Time < start) continue;  // the figures below count records inside the shift
      if (limits.Twa && AtOrAbove(rec, 5 * *limits.Twa)) ++quintuple;
      // Status readings never set the peak, and of equal peaks the first keeps its time.
      if (!rec.Value.IsStatus() && (!s.Peak || rec.Value.Value() > *s.Peak)) {
        s.Peak = rec.Value.Value();
        s.PeakTime = rec.Time;
      }
      // Only windows that fit whole in the shift count: with an end at 16:00 the last may start at
      // 15:45.
      if (rec.Time + kFifteenMinutes > end) continue;
      // A record before this one stands at most until this one's time, so
      // the window's sum starts here: a day of one-minute readings costs 15
      // terms a window, not the whole day.
      const std::int64_t window = ExposureBetween(line, sampled, i, rec.Time, rec.Time + kFifteenMinutes);
      // Divided by the full 15 minutes, so unsampled time counts as zero exposure.
      const double average = static_cast<double>(window) / 1000.0 / static_cast<double>(kFifteenMinutes);
      if (!s.Max15MinAverage || average > *s.Max15MinAverage) s.Max15MinAverage = average;
      if (!limits.Stel) continue;
      const bool over = static_cast<double>(window) >= stelExposure;
      // Windows over the limit at consecutive records make one excursion. The gap runs from the
      // end of the last of them to the start of the next excursion: 09:25 to 10:40 gives 75.
      if (over && !inExcursion) {
        if (lastExcursionEnd) {
          const double gap = static_cast<double>(rec.Time - *lastExcursionEnd) / 60.0;
          if (!s.StelShortestGapMinutes || gap < *s.StelShortestGapMinutes) s.StelShortestGapMinutes = gap;
        }
        ++excursions;
      }
      if (over) lastExcursionEnd = rec.Time + kFifteenMinutes;
      inExcursion = over;
    }
    s.SampledMinutes = static_cast<double>(sampledSeconds) / 60.0;
    // Over the whole shift length, sampled or not: 0.05 for 4 hours of an 8-hour shift, and
    // nothing after, gives 0.025, which already fails a limit of 0.025.
    s.TwaShift = static_cast<double>(exposure) / 1000.0 / static_cast<double>(length);
    auto verdict = [](bool fail) { return fail ? Verdict::Fail : Verdict::Pass; };
    if (limits.Twa) {
      s.MinutesAtOrAbove3xTwa = static_cast<double>(triple) / 60.0;
      s.ReadingsAtOrAbove5xTwa = quintuple;
      s.TwaVerdict = verdict(s.TwaShift >= *limits.Twa);
      // Exactly 30 minutes at 3x still passes; a single reading at 5x fails.
      s.ExcursionVerdict = verdict(triple > 30 * 60 || quintuple > 0);
    }
    if (limits.Stel) {
      s.StelExcursions = excursions;
      s.StelVerdict = verdict(excursions > 0);
    }
    if (limits.Ceiling) {
      s.MinutesAtOrAboveCeiling = static_cast<double>(ceilingSeconds) / 60.0;
      s.CeilingVerdict = verdict(ceilingSeconds > 0);
    }
    shifts.push_back(s);
  }
  return shifts;
}

}  // namespace vtx
