// The logger's stored record as it comes over the line: 17 characters, the
// first unused, then the 4-character value field and the logger's clock as
// YYMMDDhhmmss. The value field is classified by its own table, in which the
// first record of a download and the later ones differ.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "records/level.h"

namespace vtx {

inline constexpr std::size_t LoggerRecordSize = 17;

struct LoggerRecord {
  std::string ValueField;  // 4 characters, as received
  int Year = 0;            // two digits, 0-99 meaning 1900-1999
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// The first 17 characters of a reply as a record; nullopt for a shorter reply.
std::optional<LoggerRecord> ParseLoggerRecord(std::string_view reply);

enum class RecordKind {
  Sample,        // a reading or a status code to store
  EndOfDataSet,  // "/III" after the first record
  EndOfData,     // "/AAA": no data at all as the first record, the end later
};

struct ClassifiedRecord {
  RecordKind Kind = RecordKind::Sample;
  Level Value;  // a reading 0-50, or a status
};

// Classifies a value field; first tells the reply to "F" from those to "G".
// A reading above 50 becomes the high-limit status.
ClassifiedRecord ClassifyValueField(std::string_view field, bool first);

}  // namespace vtx
