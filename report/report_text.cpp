/*
 * Turns report figures and raw names into text, then joins them by hand into one JSON string.
 * FiguresJson writes the object for the whole span and takes the output of SurveyJsonMembers as a
 * ready piece, spliced in before the limit. Computed figures go through FigureNumber and limits
 * through ExactNumber; a figure that is absent comes out as null or has its key left out. No state
 * is kept between calls.
 */
#include "report/report_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "util/json_text.h"
#include "util/utf8.h"

namespace vtx {

namespace {

std::string OptionalNumber(const std::optional<double>& value) { return value ? FigureNumber(*value) : "null"; }

}  // namespace

// Trims what FixedNumber gives: 120 comes as 120.000000, loses its zeros down to the bare point,
// then loses the point.
std::string FigureNumber(double value) {
  std::string text = FixedNumber(value, 6);
  // Infinity and NaN print without a point and pass through unchanged.
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  // A small negative such as -0.0000001 rounds to -0.000000 and trims to -0, so the sign is
  // dropped.
  return text == "-0" ? "0" : text;
}

std::string FixedNumber(double value, int decimals) {
  // The first call only measures; the buffer then has one more byte for the terminating NUL, which
  // pop_back removes.
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return text;
}

std::string ExactNumber(double value) {
  char text[32];
  // Without a precision, to_chars picks the shortest digits that read back as the same value, and
  // 32 characters hold any double.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : FigureNumber(value);
}

std::string DisplayText(const std::string& bytes) {
  std::string out;
  // The step is left to the body, since a well-formed sequence moves on by its whole length and
  // other bytes by one.
  for (std::size_t at = 0; at < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x20 || c == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8SequenceAt(bytes, at); length > 0) {
      out.append(bytes, at, length);
      at += length;
      continue;
    } else {
      // A stray byte 0xE9 becomes U+00E9, two bytes in the output, so the result may be longer
      // than the input.
      AppendUtf8(out, c);
    }
    ++at;
  }
  return out;
}


std::string FiguresJson(const ReportHeader& header, const Timeline& line, const ExposureFigures& f,
                        const std::string& surveyMembers) {
  // First and Last are asked for only when there are records; an empty time line gives null for
  // both.
  const bool any = !line.Records.empty();
  std::string files = "[";
  for (std::size_t i = 0; i < header.Files.size(); ++i) files += (i ? "," : "") + JsonString(header.Files[i]);
  files += "]";
  std::string json =
      "{\"files\":" + files + ",\"unit\":" + JsonString(header.Unit) +
      ",\"first\":" + (any ? JsonString(IsoTime(line.First())) : "null") +
      ",\"last\":" + (any ? JsonString(IsoTime(line.Last())) : "null") + ",\"readings\":" + std::to_string(f.Readings) +
      ",\"status_readings\":" + std::to_string(f.StatusReadings) +
      ",\"duplicates_dropped\":" + std::to_string(line.DuplicatesDropped) + ",\"sample_interval_minutes\":" +
      (f.IntervalSeconds > 0 ? FigureNumber(static_cast<double>(f.IntervalSeconds) / 60.0) : "null") +
      ",\"sampled_minutes\":" + FigureNumber(f.SampledMinutes) +
      ",\"unsampled_minutes\":" + FigureNumber(f.UnsampledMinutes) +
      ",\"twa_sampled\":" + OptionalNumber(f.TwaSampled) + ",\"twa_8h\":" + OptionalNumber(f.Twa8h) +
      ",\"max_15min_average\":" + OptionalNumber(f.Max15MinAverage) + ",\"peak\":" + OptionalNumber(f.Peak) +
      ",\"peak_time\":" + (f.Peak ? JsonString(IsoTime(f.PeakTime)) : "null") + surveyMembers +
      ",\"limit\":" + (f.Limit ? ExactNumber(*f.Limit) : "null");
  if (f.Limit) json += ",\"minutes_above_limit\":" + OptionalNumber(f.MinutesAboveLimit);
  return json + "}";
}

std::string SurveyJsonMembers(const SurveyLimits& limits, const std::vector<ShiftFigures>& shifts) {
  // Limits keep their exact digits: 1e-09 through FigureNumber would come out as 0.
  auto limit = [](const std::optional<double>& value) { return value ? ExactNumber(*value) : std::string("null"); };
  std::string json = ",\"limits\":{\"twa\":" + limit(limits.Twa) + ",\"stel\":" + limit(limits.Stel) +
                     ",\"ceiling\":" + limit(limits.Ceiling) +
                     ",\"shift\":" + (limits.Shift ? JsonString(ShiftText(*limits.Shift)) : "null") +
                     ",\"standard\":" + (limits.Named ? JsonString(LimitsOf(*limits.Named).Name) : "null") +
                     "},\"shifts\":[";
  for (std::size_t i = 0; i < shifts.size(); ++i) {
    const ShiftFigures& s = shifts[i];
    json += std::string(i ? "," : "") + "{\"start\":" + JsonString(IsoTime(s.Start)) +
            ",\"end\":" + JsonString(IsoTime(s.End)) + ",\"sampled_minutes\":" + FigureNumber(s.SampledMinutes) +
            ",\"twa_shift\":" + FigureNumber(s.TwaShift) +
            ",\"max_15min_average\":" + OptionalNumber(s.Max15MinAverage);
    if (s.StelExcursions)
      json += ",\"stel_excursions\":" + std::to_string(*s.StelExcursions) +
              ",\"stel_shortest_gap_minutes\":" + OptionalNumber(s.StelShortestGapMinutes);
    json +=
        ",\"peak\":" + OptionalNumber(s.Peak) + ",\"peak_time\":" + (s.Peak ? JsonString(IsoTime(s.PeakTime)) : "null");
    if (s.MinutesAtOrAboveCeiling)
      json += ",\"minutes_at_or_above_ceiling\":" + FigureNumber(*s.MinutesAtOrAboveCeiling);
    // ComputeShifts fills this figure and the 5x count together under a TWA limit, so one test
    // covers both keys.
    if (s.MinutesAtOrAbove3xTwa)
      json += ",\"minutes_at_or_above_3x_twa\":" + FigureNumber(*s.MinutesAtOrAbove3xTwa) +
              ",\"readings_at_or_above_5x_twa\":" + std::to_string(s.ReadingsAtOrAbove5xTwa.value_or(0));
    json += std::string(",\"verdicts\":{\"twa\":\"") + VerdictText(s.TwaVerdict) + "\",\"stel\":\"" +
            VerdictText(s.StelVerdict) + "\",\"ceiling\":\"" + VerdictText(s.CeilingVerdict) + "\",\"excursion\":\"" +
            VerdictText(s.ExcursionVerdict) + "\"}}";
  }
  return json + "]";
}

}  // namespace vtx
