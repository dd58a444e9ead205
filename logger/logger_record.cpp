#include "logger/logger_record.h"

#include <array>
#include <utility>

#include "util/number_format.h"

namespace vtx {

namespace {

// The codes that stand for a status in every record. "/HLP" is one only in
// the first record; later it reads as a number.
constexpr std::array<std::pair<std::string_view, Status>, 7> kStatusFields = {{
    {"/HL,", Status::HighLimit},
    {"/888", Status::SensorSaturated},
    {"/LLL", Status::BridgeAdjust},
    {"/HHH", Status::SensorRegeneration},
    {"/PPP", Status::LowAcLine},
    {"/EEE", Status::LowBattery},
    {"/???", Status::Undefined},
}};
constexpr std::string_view kFirstOnlyStatus = "/HLP";
constexpr Status kFirstOnlyStatusCode = Status::HighAcLine;
constexpr std::string_view kEndOfDataSet = "/III";
constexpr std::string_view kEndOfData = "/AAA";

int TwoDigits(std::string_view reply, std::size_t at) { return static_cast<int>(ParseNumber(reply.substr(at, 2))); }

}  // namespace

std::optional<LoggerRecord> ParseLoggerRecord(std::string_view reply) {
  if (reply.size() < LoggerRecordSize) return std::nullopt;
  LoggerRecord r;
  r.ValueField = std::string(reply.substr(1, 4));
  r.Year = TwoDigits(reply, 5);
  r.Month = TwoDigits(reply, 7);
  r.Day = TwoDigits(reply, 9);
  r.Hour = TwoDigits(reply, 11);
  r.Minute = TwoDigits(reply, 13);
  r.Second = TwoDigits(reply, 15);
  return r;
}

ClassifiedRecord ClassifyValueField(std::string_view field, bool first) {
  for (const auto& [code, status] : kStatusFields)
    if (field == code) return {RecordKind::Sample, status};
  if (first && field == kFirstOnlyStatus) return {RecordKind::Sample, kFirstOnlyStatusCode};
  if (!first && field == kEndOfDataSet) return {RecordKind::EndOfDataSet, Level()};
  if (field == kEndOfData) return {RecordKind::EndOfData, Level()};
  // The value as the logger's single precision holds it.
  const float reading = static_cast<float>(ParseNumber(field));
  if (reading > 50) return {RecordKind::Sample, Status::HighLimit};
  return {RecordKind::Sample, Level(reading)};
}

}  // namespace vtx
