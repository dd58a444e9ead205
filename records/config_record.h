// The configuration record of CONFIG.DAT: 46 bytes, integers 16-bit
// little-endian, texts as plain bytes. The instrument type and the printer
// code are decoded here once into what they mean; a value the program does
// not know is kept as it was read, so the file round-trips byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtx {

inline constexpr int kConfigSize = 46;
inline constexpr const char* kConfigFileName = "CONFIG.DAT";

// The analyser models: type 548 reports in ppm, type 726 in mg/m3.
enum class InstrumentModel { Ppm548, MgM3_726, Unknown };
// The printer dialects of the graph printout: "EP", "IB" and "HP".
enum class PrinterKind { Epson, Ibm, LaserJet, Unknown };

struct ConfigRecord {
  std::int16_t FormatNumber = 1;
  std::uint16_t Signature = 0x55AA;
  std::array<std::uint8_t, 35> Reserved{};  // bytes 4..38, kept as read
  InstrumentModel Instrument = InstrumentModel::MgM3_726;
  char PortDigit = '2';
  PrinterKind Printer = PrinterKind::Epson;
  std::int16_t DoubleCheck = 0;

  // The type number as stored: the model's, or the one read for a model the
  // program does not know.
  int InstrumentTypeNumber() const;

  std::array<std::uint8_t, kConfigSize> ToBytes() const;
  static ConfigRecord FromBytes(const std::array<std::uint8_t, kConfigSize>& bytes);

  bool operator==(const ConfigRecord&) const = default;

  // As read, for the fields decoded as Unknown.
  std::int16_t UnknownInstrumentType = 0;
  std::array<char, 2> UnknownPrinterCode{' ', ' '};
};

// The record that CONFIG.DAT's bytes hold when they are one of ours: the
// whole 46 bytes (a shorter file's missing fields would give a port and a
// printer that do not exist), format 1 and the signature. nullopt otherwise.
std::optional<ConfigRecord> ConfigRecordFromFile(std::string_view bytes);

// The model of a type number, and the type number of a model (0 for Unknown).
InstrumentModel InstrumentModelOfType(int type);
int TypeNumberOf(InstrumentModel model);

// What the screens show of the instrument's units: "  ppm  " for the ppm
// model, " mg/m3 " for the mg/m3 one (and any other type); the range of an
// alarm level, "(.000-50) " or "(.000-.999) ".
std::string UnitsTextFor(InstrumentModel model);
std::string AlarmRangeTextFor(InstrumentModel model);

// The units label without its blanks ("mg/m3"), as prompts and headings show it.
std::string UnitsWithoutBlanks(std::string_view unitsText);

}  // namespace vtx
