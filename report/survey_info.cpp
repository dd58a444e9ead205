/*
 * Reads the survey's details from bytes into an ordered list of key and value pairs, and writes
 * those as JSON and the shift figures as CSV. ParseSurveyInfo stops at the first bad line and
 * reports it in its result, so a caller looks at BadLine before using Entries. The CSV takes each
 * ShiftFigures as it stands and works out nothing new.
 */
#include "report/survey_info.h"

#include "report/report_text.h"
#include "util/csv_text.h"
#include "util/json_text.h"
#include "util/utf8.h"

namespace vtx {

namespace {

// Only blanks and tabs go; text of nothing else gives an empty string.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Optional(const std::optional<double>& value) { return value ? FigureNumber(*value) : ""; }
std::string Optional(const std::optional<int>& value) { return value ? std::to_string(*value) : ""; }

}  // namespace

SurveyInfo ParseSurveyInfo(const std::string& bytes) {
  SurveyInfo info;
  int number = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    // A last line without a line end still counts; the position then passes the size and ends the
    // loop.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Dropping the entries means a refused file never hands back half its details.
    auto bad = [&](const std::string& problem) {
      info.BadLine = number;
      info.Problem = problem;
      info.Entries.clear();
      return info;
    };
    // Comes before the comment test, so a comment must be UTF-8 too.
    if (!IsUtf8(line)) return bad("not UTF-8");
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The first = splits, so Place = Hall A=B gives the value Hall A=B; the value may be empty.
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return bad("not Key = value");
    const std::string key = Trimmed(trimmed.substr(0, equals));
    if (key.empty()) return bad("no key before =");
    // Keys are compared after trimming, byte for byte, so Worker and worker are two keys.
    for (const auto& entry : info.Entries)
      if (entry.first == key) return bad("the key " + key + " is given twice");
    info.Entries.emplace_back(key, Trimmed(trimmed.substr(equals + 1)));
  }
  return info;
}

std::string SurveyInfoJson(const SurveyInfo& info) {
  std::string json = "{";
  for (std::size_t i = 0; i < info.Entries.size(); ++i)
    json += (i ? "," : "") + JsonString(info.Entries[i].first) + ":" + JsonString(info.Entries[i].second);
  return json + "}";
}

// The columns must keep the order of the fields in ShiftTableCsv.
const char* const kShiftTableHeader =
    "start,end,sampled_minutes,twa_shift,max_15min_average,stel_excursions,stel_shortest_gap_minutes,peak,"
    "peak_time,minutes_at_or_above_ceiling,minutes_at_or_above_3x_twa,readings_at_or_above_5x_twa,verdict_twa,"
    "verdict_stel,verdict_ceiling,verdict_excursion";

std::string ShiftTableCsv(const std::vector<ShiftFigures>& shifts) {
  std::string csv = std::string(kShiftTableHeader) + "\r\n";
  for (const ShiftFigures& s : shifts) {
    // One field for each of the 16 header columns; a missing peak leaves its time empty, not as
    // time 0.
    const std::vector<std::string> fields = {IsoTime(s.Start),
                                             IsoTime(s.End),
                                             FigureNumber(s.SampledMinutes),
                                             FigureNumber(s.TwaShift),
                                             Optional(s.Max15MinAverage),
                                             Optional(s.StelExcursions),
                                             Optional(s.StelShortestGapMinutes),
                                             Optional(s.Peak),
                                             s.Peak ? IsoTime(s.PeakTime) : "",
                                             Optional(s.MinutesAtOrAboveCeiling),
                                             Optional(s.MinutesAtOrAbove3xTwa),
                                             Optional(s.ReadingsAtOrAbove5xTwa),
                                             VerdictText(s.TwaVerdict),
                                             VerdictText(s.StelVerdict),
                                             VerdictText(s.CeilingVerdict),
                                             VerdictText(s.ExcursionVerdict)};
    for (std::size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + CsvField(fields[i]);
    csv += "\r\n";
  }
  return csv;
}

}  // namespace vtx
