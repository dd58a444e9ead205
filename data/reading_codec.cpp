/*
 * Turns readings and data records into the bytes of a data file and back. A reading is kept as
 * thousandths, an unsigned 16-bit number carried in a signed field. A record is three words,
 * value, date and time, each with its low byte first; EncodeRecords and DecodeRecords must keep to
 * the same order.
 */
#include "data/reading_codec.h"

#include <algorithm>

#include "util/number_format.h"

namespace vtx {

namespace {

void PutWord(std::string& out, std::int16_t word) {
  auto u = static_cast<std::uint16_t>(word);
  out += static_cast<char>(u & 0xFF);
  out += static_cast<char>(u >> 8);
}

std::int16_t GetWord(std::string_view bytes, std::size_t at) {
  auto lo = static_cast<unsigned char>(bytes[at]);
  auto hi = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

}  // namespace

std::int16_t EncodeReading(double reading) {
  double thousandths = RoundHalfEven(reading * 1000);
  // The slot holds 0-65535; anything past it would wrap into another value.
  thousandths = std::clamp(thousandths, 0.0, 65535.0);
  auto unsignedValue = static_cast<std::uint16_t>(thousandths);
  return static_cast<std::int16_t>(unsignedValue);
}

double DecodeReading(std::int16_t value) {
  // 40.0 is stored as 40000, which the signed field holds as -25536; adding 65536 gives 40000
  // again.
  int unsignedValue = value < 0 ? value + 65536 : value;
  return unsignedValue / 1000.0;
}

std::string EncodeRecords(const DataSet& set, int count) {
  count = std::clamp(count, 0, set.Capacity);
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * RecordBytes);
  for (int n = 1; n <= count; ++n) {
    const DataRecord& r = set.Records[static_cast<std::size_t>(n)];
    PutWord(out, r.Value);
    PutWord(out, r.Date);
    PutWord(out, r.Time);
  }
  return out;
}

void DecodeRecords(std::string_view bytes, DataSet& set) {
  // The division drops an incomplete record at the end, and records past Capacity are left unread.
  int count = static_cast<int>(std::min<std::size_t>(bytes.size() / RecordBytes,
                                                     static_cast<std::size_t>(set.Capacity)));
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
