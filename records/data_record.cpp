#include "records/data_record.h"

#include <algorithm>

#include "util/number_format.h"

namespace vtx {

namespace {

// Low byte first, at out[0] and out[1].
void PutWord(char* out, std::int16_t word) {
  auto u = static_cast<std::uint16_t>(word);
  out[0] = static_cast<char>(u & 0xFF);
  out[1] = static_cast<char>(u >> 8);
}

std::int16_t GetWord(std::string_view bytes, std::size_t at) {
  // Without the unsigned char step a byte of 0x80 or more could be sign-extended and fill the high
  // half of the word with ones.
  auto lo = static_cast<unsigned char>(bytes[at]);
  auto hi = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

}  // namespace

std::int16_t EncodeReading(double reading) {
  double thousandths = RoundHalfEven(reading * 1000);
  // The slot holds 0-65535; anything past it would wrap into another value.
  thousandths = std::clamp(thousandths, 0.0, 65535.0);
  // A reading of 40.000 becomes 40000, held as -25536; DecodeReading adds 65536 and gets 40.0
  // back.
  auto unsignedValue = static_cast<std::uint16_t>(thousandths);
  return static_cast<std::int16_t>(unsignedValue);
}

double DecodeReading(std::int16_t value) {
  int unsignedValue = value < 0 ? value + 65536 : value;
  return unsignedValue / 1000.0;
}

std::int16_t EncodeReading(Level level) { return EncodeReading(level.Value()); }

Level StoredLevel(const DataRecord& record) { return Level(DecodeReading(record.Value)); }

DataRecord RecordOf(Level level, const CalendarDate& date, const ClockTime& time) {
  // The packed words are unsigned; a record holds them in signed slots, bit for bit.
  return {EncodeReading(level), static_cast<std::int16_t>(PackDate(date.Month, date.Day, date.Year)),
          static_cast<std::int16_t>(PackTime(time.Hour, time.Minute, time.Second))};
}

DataRecord RecordOf(const Reading& reading) { return RecordOf(reading.Decoded.Value, reading.Date, reading.Time); }

CalendarDate RecordDate(const DataRecord& record) { return UnpackDate(static_cast<PackedDate>(record.Date)); }

ClockTime RecordTime(const DataRecord& record) { return UnpackTime(static_cast<PackedTime>(record.Time)); }

std::string EncodeRecords(const DataSet& set, int count) {
  count = std::clamp(count, 0, set.Capacity);
  // A run rewrites its whole file after every reading: the bytes are put in
  // place, not appended one by one.
  std::string out(static_cast<std::size_t>(count) * RecordBytes, '\0');
  char* at = out.data();
  for (int n = 1; n <= count; ++n, at += RecordBytes) {
    const DataRecord& r = set.Records[static_cast<std::size_t>(n)];
    PutWord(at, r.Value);
    PutWord(at + 2, r.Date);
    PutWord(at + 4, r.Time);
  }
  return out;
}

void DecodeRecords(std::string_view bytes, DataSet& set) {
  int count =
      static_cast<int>(std::min<std::size_t>(bytes.size() / RecordBytes, static_cast<std::size_t>(set.Capacity)));
  for (int n = 1; n <= count; ++n) {
    std::size_t at = static_cast<std::size_t>(n - 1) * RecordBytes;
    DataRecord& r = set.Records[static_cast<std::size_t>(n)];
    r.Value = GetWord(bytes, at);
    r.Date = GetWord(bytes, at + 2);
    r.Time = GetWord(bytes, at + 4);
  }
  set.Count = count;
}

}  // namespace vtx
