// What vtx-export writes: the records of data files and the lines of
// ALARM.LOG as rows with an ISO 8601 date and time, the reading with its
// unit, the status code and its note, and the CSV and JSON forms of a row.
// The bytes are read by the program's own record, date and reply codecs;
// nothing here touches a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/date_codec.h"

namespace vtx {

// One exported record. A reading has Value; a stored status has Status and
// Note instead. Event and Level belong to alarm log lines only.
struct ExportRow {
  std::string File;
  int Record = 0;  // 1 onward, in the file's order
  CalendarDate Date;
  ClockTime Time;
  std::optional<double> Value;
  std::string Unit;
  std::optional<double> Status;
  std::string Note;
  std::string Event;  // "above" or "below"
  double Level = 0;   // the alarm level the line gives
};

// A stored date carries only its two-digit year (the logger's records are
// kept so, and the program's own dates from 2028 on too): it is read as a
// year from 1980 to 2079.
int ExportYear(const CalendarDate& stored);
// "YYYY-MM-DDTHH:MM:SS", local time as it was stored.
std::string IsoDateTime(const CalendarDate& date, const ClockTime& time);

// The unit of a data file's readings: the files hold none, so it is the
// configured instrument's; bytes are CONFIG.DAT's, nullopt when there is
// none. A file that is not a configuration file gives the default, mg/m3.
std::string UnitFromConfig(const std::optional<std::string>& configBytes);

struct ExportedFile {
  std::vector<ExportRow> Rows;
  std::string Problem;  // empty when the file was whole
};

// The records of a data file's bytes. A length that is not a whole number
// of records is reported with the offset of the record cut short; the whole
// records before it are still given.
ExportedFile DataFileRows(const std::string& file, std::string_view bytes, const std::string& unit);
// The alarm lines of ALARM.LOG's bytes, by the viewer's line rules. A line
// that is no alarm line is reported by its number and left out.
ExportedFile AlarmLogRows(const std::string& file, std::string_view bytes);

std::string CsvHeader(bool alarms);
std::string CsvLine(const ExportRow& row, bool alarms);
std::string JsonLine(const ExportRow& row, bool alarms);

}  // namespace vtx
