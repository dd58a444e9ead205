// The configuration record and CONFIG.DAT: 46 bytes, integers 16-bit
// little-endian, texts as plain bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vtx {

struct Context;

inline constexpr int kConfigSize = 46;
inline constexpr const char* kConfigFileName = "CONFIG.DAT";

struct ConfigRecord {
  std::int16_t FormatNumber = 1;
  std::uint16_t Signature = 0x55AA;
  std::array<std::uint8_t, 35> Reserved{};  // bytes 4..38, kept as read
  std::int16_t InstrumentType = 726;
  char PortDigit = '2';
  std::array<char, 2> PrinterType{'E', 'P'};
  std::int16_t DoubleCheck = 0;

  std::array<std::uint8_t, kConfigSize> ToBytes() const;
  static ConfigRecord FromBytes(const std::array<std::uint8_t, kConfigSize>& bytes);
  std::string PrinterCode() const { return std::string(PrinterType.begin(), PrinterType.end()); }
};

// Reads CONFIG.DAT, or keeps the defaults when it is missing or not ours.
void LoadConfig(Context& ctx);
// Replaces CONFIG.DAT with the record, keeping any bytes the file has past 46.
void SaveConfig(Context& ctx);

}  // namespace vtx
