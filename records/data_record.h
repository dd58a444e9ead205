// A stored reading and the data set in memory. A record is three signed
// 16-bit words (value in thousandths, packed date, packed time); a data file
// is nothing but records 1 to Count, 6 bytes each, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/level.h"
#include "records/reading.h"
#include "util/date_codec.h"

namespace vtx {

// Capacities of the owners' data sets.
constexpr int SampleRunCapacity = 1500;
constexpr int FilesMenuCapacity = 1500;
constexpr int LoggerCapacity = 1024;

constexpr std::size_t RecordBytes = 6;

struct DataRecord {
  std::int16_t Value = 0;  // reading x 1000 as unsigned 0-65535, held signed
  std::int16_t Date = 0;   // PackedDate
  std::int16_t Time = 0;   // PackedTime
  bool operator==(const DataRecord&) const = default;
};

struct DataSet {
  explicit DataSet(int capacity) : Records(static_cast<std::size_t>(capacity) + 1), Count(0), Capacity(capacity) {}
  std::vector<DataRecord> Records;  // 1 to Capacity; slot 0 is not part of the set
  int Count;
  int Capacity;
};

// Reading (or status code) x 1000, rounded half to even; 32768-65535 are
// held as the value - 65536. Values outside 0-65.535 are held at the nearer end.
std::int16_t EncodeReading(double reading);
double DecodeReading(std::int16_t value);
std::int16_t EncodeReading(Level level);
// The reading or status a record holds.
Level StoredLevel(const DataRecord& record);

// A level taken at a date and time, as it is stored: the one place where
// the packed words become a record's signed slots.
DataRecord RecordOf(Level level, const CalendarDate& date, const ClockTime& time);
// The record of a reading as the program took it.
DataRecord RecordOf(const Reading& reading);
// The date and the time a record holds, unpacked.
CalendarDate RecordDate(const DataRecord& record);
ClockTime RecordTime(const DataRecord& record);

// The bytes of records 1 to count of the set (count held to 0-Capacity).
std::string EncodeRecords(const DataSet& set, int count);
// Fills records 1 onward from bytes (whole records only, at most Capacity)
// and sets Count to the number read.
void DecodeRecords(std::string_view bytes, DataSet& set);

}  // namespace vtx
