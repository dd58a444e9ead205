// Fuzz target: the logger's stored record. Any reply of 17 bytes or more is
// a record with its 4-character value field and two-place clock fields; any
// value field classifies as a reading or status to store (which the stored
// record codec then holds in range) or as one of the two end markers, the
// first record and the later ones each by their own table.
#include <cmath>

#include "records/data_record.h"
#include "fuzz/support/fuzz_world.h"
#include "logger/logger_record.h"

using namespace vtx;

namespace {

void CheckClassified(std::string_view field, bool first) {
  const ClassifiedRecord c = ClassifyValueField(field, first);
  switch (c.Kind) {
    case RecordKind::Sample: {
      const double value = c.Value.Value();
      FUZZ_CHECK(std::isfinite(value) && value <= 60, "sample value %f", value);
      const double stored = DecodeReading(EncodeReading(c.Value));
      FUZZ_CHECK(stored >= 0 && stored <= 65.535, "stored as %f", stored);
      break;
    }
    case RecordKind::EndOfDataSet:
      FUZZ_CHECK(!first && field == "/III", "end of data set from \"%.*s\"", static_cast<int>(field.size()),
                 field.data());
      break;
    case RecordKind::EndOfData:
      FUZZ_CHECK(field == "/AAA", "end of data from \"%.*s\"", static_cast<int>(field.size()), field.data());
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::Bytes(data, size);
  const std::optional<LoggerRecord> record = ParseLoggerRecord(input);
  FUZZ_CHECK(record.has_value() == (size >= LoggerRecordSize), "record from %zu bytes", size);
  if (record) {
    FUZZ_CHECK(record->ValueField == input.substr(1, 4), "value field");
    for (int field : {record->Year, record->Month, record->Day, record->Hour, record->Minute, record->Second})
      FUZZ_CHECK(field >= -9 && field <= 99, "two-place field %d", field);
    CheckClassified(record->ValueField, true);
    CheckClassified(record->ValueField, false);
  }
  // The classifier is only ever given the 4 characters of a record's field.
  CheckClassified(input.substr(0, 4), true);
  CheckClassified(input.substr(0, 4), false);
  return 0;
}
