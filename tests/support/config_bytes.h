// Configuration records as a CONFIG.DAT with a given type number or printer
// code gives them, through the record's own codec, and the code a record
// would write back.
#pragma once

#include <string>

#include "records/config_record.h"

namespace vtx::test {

inline ConfigRecord WithInstrumentType(const ConfigRecord& record, int type) {
  auto bytes = record.ToBytes();
  bytes[39] = static_cast<std::uint8_t>(type & 0xFF);
  bytes[40] = static_cast<std::uint8_t>((type >> 8) & 0xFF);
  return ConfigRecord::FromBytes(bytes);
}

inline ConfigRecord WithPrinterCode(const ConfigRecord& record, const std::string& code) {
  auto bytes = record.ToBytes();
  bytes[42] = static_cast<std::uint8_t>(code.at(0));
  bytes[43] = static_cast<std::uint8_t>(code.at(1));
  return ConfigRecord::FromBytes(bytes);
}

inline std::string PrinterCodeOf(const ConfigRecord& record) {
  const auto bytes = record.ToBytes();
  return {static_cast<char>(bytes[42]), static_cast<char>(bytes[43])};
}

}  // namespace vtx::test
