// The rows of vtx-export: data-file records decoded by the record and date
// codecs, alarm lines read by the viewer's line rules and the reply decoder,
// and the two output forms with their quoting.
#include "export/export_records.h"

#include <charconv>
#include <cstdio>

#include "records/config_record.h"
#include "records/alarm_log_line.h"
#include "records/data_record.h"
#include "records/value_field.h"
#include "util/csv_text.h"
#include "util/json_text.h"
#include "util/number_format.h"

namespace vtx {

namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Thousandths as the files hold them: three decimals, never a rounding of
// a binary fraction beyond them.
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// A status code is a whole number as the instrument sends it; a stored
// value between them is shown with the decimals it has.
std::string StatusText(double code) {
  if (code == static_cast<double>(static_cast<long>(code))) return std::to_string(static_cast<long>(code));
  return NumberText(code);
}

bool IsDigitAt(std::string_view text, std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

// The level as AlarmLogLine writes it: digits with a point, no zero before
// it (".05"), the exponent form "1E-08" for the very small; nothing else.
std::optional<double> LevelNumber(std::string_view text) {
  if (text.empty() || !(IsDigitAt(text, 0) || text[0] == '.')) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A JSON number: the level's seven significant digits, with the zero
// before the point that JSON wants.
std::string JsonNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

std::string OptionalNumber(const std::optional<double>& value, bool status, const char* none) {
  if (!value) return none;
  return status ? StatusText(*value) : NumberText(*value);
}

}  // namespace

int ExportYear(const CalendarDate& stored) {
  const int twoDigits = stored.Year % 100;
  return twoDigits >= 80 ? 1900 + twoDigits : 2000 + twoDigits;
}

std::string IsoDateTime(const CalendarDate& date, const ClockTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", ExportYear(date), date.Month, date.Day, time.Hour,
                time.Minute, time.Second);
  return text;
}

std::string UnitFromConfig(const std::optional<std::string>& configBytes) {
  // The same test the program makes of its CONFIG.DAT.
  const std::optional<ConfigRecord> read = configBytes ? ConfigRecordFromFile(*configBytes) : std::nullopt;
  return UnitsWithoutBlanks(UnitsTextFor(read.value_or(ConfigRecord{}).Instrument));
}

ExportedFile DataFileRows(const std::string& file, std::string_view bytes, const std::string& unit) {
  ExportedFile out;
  const std::size_t whole = bytes.size() / RecordBytes;
  if (bytes.size() % RecordBytes != 0)
    out.Problem = "damaged: its length, " + std::to_string(bytes.size()) + " bytes, is not a multiple of " +
                  std::to_string(RecordBytes) + "; the record at offset " + std::to_string(whole * RecordBytes) +
                  " is cut short";
  DataSet set(static_cast<int>(whole));
  DecodeRecords(bytes.substr(0, whole * RecordBytes), set);
  for (int n = 1; n <= set.Count; ++n) {
    const DataRecord& r = set.Records[static_cast<std::size_t>(n)];
    ExportRow row;
    row.File = file;
    row.Record = n;
    row.Date = RecordDate(r);
    row.Time = RecordTime(r);
    row.Unit = unit;
    const Level level = StoredLevel(r);
    if (level.IsStatus()) {
      row.Status = level.Value();
      row.Note = Trimmed(StatusNote(level));
    } else {
      row.Value = level.Value();
    }
    out.Rows.push_back(std::move(row));
  }
  return out;
}

ExportedFile AlarmLogRows(const std::string& file, std::string_view bytes) {
  ExportedFile out;
  std::vector<int> bad;
  const std::vector<std::string> lines = AlarmLogLines(bytes, AlarmLogLinesAll);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<AlarmLogEntry> entry = ReadAlarmLogLine(lines[i]);
    if (!entry) {
      bad.push_back(static_cast<int>(i + 1));
      continue;
    }
    ExportRow row;
    row.File = file;
    row.Record = static_cast<int>(out.Rows.size() + 1);
    row.Date = entry->Date;
    row.Time = entry->Time;
    row.Unit = UnitsWithoutBlanks(entry->Units);
    const DecodedValue decoded = DecodeValueField(entry->Field);
    if (decoded.StatusMessage.empty()) {
      // Thousandths, as the field gives them, not the single-precision copy.
      row.Value = RoundHalfEven(decoded.Value.Value() * 1000.0) / 1000.0;
    } else {
      row.Status = decoded.Value.Value();
      row.Note = decoded.StatusMessage;
    }
    row.Event = entry->Above ? "above" : "below";
    const std::string rest = Trimmed(std::string(entry->Rest));
    const std::optional<double> level = LevelNumber(rest.substr(0, rest.find(' ')));
    if (!level) {
      bad.push_back(static_cast<int>(i + 1));
      continue;
    }
    row.Level = *level;
    out.Rows.push_back(std::move(row));
  }
  if (!bad.empty()) {
    out.Problem = "damaged: line " + std::to_string(bad.front());
    if (bad.size() > 1) out.Problem += " and " + std::to_string(bad.size() - 1) + " more";
    out.Problem += " not an alarm line";
  }
  return out;
}

std::string CsvHeader(bool alarms) {
  return alarms ? "file,record,datetime,value,unit,status,note,event,level"
                : "file,record,datetime,value,unit,status,note";
}

std::string CsvLine(const ExportRow& row, bool alarms) {
  std::string line = CsvField(row.File) + ',' + std::to_string(row.Record) + ',' + IsoDateTime(row.Date, row.Time) +
                     ',' + OptionalNumber(row.Value, false, "") + ',' + CsvField(row.Unit) + ',' +
                     OptionalNumber(row.Status, true, "") + ',' + CsvField(row.Note);
  if (alarms) line += ',' + row.Event + ',' + ShortNumberText(row.Level);  // as the line gives it
  return line;
}

std::string JsonLine(const ExportRow& row, bool alarms) {
  std::string line = "{\"file\":" + JsonString(row.File) + ",\"record\":" + std::to_string(row.Record) +
                     ",\"datetime\":" + JsonString(IsoDateTime(row.Date, row.Time)) +
                     ",\"value\":" + OptionalNumber(row.Value, false, "null") + ",\"unit\":" + JsonString(row.Unit) +
                     ",\"status\":" + OptionalNumber(row.Status, true, "null") +
                     ",\"note\":" + (row.Status ? JsonString(row.Note) : std::string("null"));
  if (alarms) line += ",\"event\":" + JsonString(row.Event) + ",\"level\":" + JsonNumber(row.Level);
  return line + '}';
}

}  // namespace vtx
