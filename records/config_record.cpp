/*
 * Converts between ConfigRecord and the raw 46-byte image, and turns the instrument model into
 * type numbers and screen texts. ToBytes and FromBytes rely on the same offsets and the same
 * printer table, so a layout change has to be made in both. FromBytes decodes whatever it is
 * given; ConfigRecordFromFile is the gate that checks length, format and signature first.
 */
#include "records/config_record.h"

#include <cstring>

namespace vtx {

namespace {

// Splits the word by value, so the byte order does not depend on the machine: 0x55AA goes out as
// AA 55.
void PutWord(std::array<std::uint8_t, kConfigSize>& b, int at, std::uint16_t w) {
  b[at] = static_cast<std::uint8_t>(w & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(w >> 8);
}

std::uint16_t GetWord(const std::array<std::uint8_t, kConfigSize>& b, int at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct PrinterCode {
  PrinterKind Kind;
  char Code[2];
};
// Searched by kind when writing and by code when reading; a kind without a row here is written
// with UnknownPrinterCode.
constexpr PrinterCode kPrinterCodes[] = {{PrinterKind::Epson, {'E', 'P'}},
                                         {PrinterKind::Ibm, {'I', 'B'}},
                                         {PrinterKind::LaserJet, {'H', 'P'}}};

}  // namespace

InstrumentModel InstrumentModelOfType(int type) {
  switch (type) {
    case 548: return InstrumentModel::Ppm548;
    case 726: return InstrumentModel::MgM3_726;
    default: return InstrumentModel::Unknown;
  }
}

int TypeNumberOf(InstrumentModel model) {
  switch (model) {
    case InstrumentModel::Ppm548: return 548;
    case InstrumentModel::MgM3_726: return 726;
    case InstrumentModel::Unknown: break;
  }
  return 0;
}

int ConfigRecord::InstrumentTypeNumber() const {
  return Instrument == InstrumentModel::Unknown ? UnknownInstrumentType : TypeNumberOf(Instrument);
}

std::array<std::uint8_t, kConfigSize> ConfigRecord::ToBytes() const {
  // The offsets follow from the field sizes: words at 0 and 2, then 35 reserved bytes from 4, so
  // the type word falls on the odd offset 39, and the last word at 44 ends the record at 46.
  std::array<std::uint8_t, kConfigSize> b{};
  PutWord(b, 0, static_cast<std::uint16_t>(FormatNumber));
  PutWord(b, 2, Signature);
  std::memcpy(&b[4], Reserved.data(), Reserved.size());
  PutWord(b, 39, static_cast<std::uint16_t>(InstrumentTypeNumber()));
  b[41] = static_cast<std::uint8_t>(PortDigit);
  std::array<char, 2> code = UnknownPrinterCode;
  for (const PrinterCode& p : kPrinterCodes)
    if (p.Kind == Printer) code = {p.Code[0], p.Code[1]};
  b[42] = static_cast<std::uint8_t>(code[0]);
  b[43] = static_cast<std::uint8_t>(code[1]);
  PutWord(b, 44, static_cast<std::uint16_t>(DoubleCheck));
  return b;
}

ConfigRecord ConfigRecord::FromBytes(const std::array<std::uint8_t, kConfigSize>& b) {
  ConfigRecord r;
  r.FormatNumber = static_cast<std::int16_t>(GetWord(b, 0));
  r.Signature = GetWord(b, 2);
  std::memcpy(r.Reserved.data(), &b[4], r.Reserved.size());
  const auto type = static_cast<std::int16_t>(GetWord(b, 39));
  r.Instrument = InstrumentModelOfType(type);
  // Set just for an unknown type: the defaulted operator== compares this field too, so a known
  // type has to leave it at its default.
  if (r.Instrument == InstrumentModel::Unknown) r.UnknownInstrumentType = type;
  r.PortDigit = static_cast<char>(b[41]);
  const std::array<char, 2> code{static_cast<char>(b[42]), static_cast<char>(b[43])};
  // A new record starts as Epson, so without this reset a code missing from the table would pass
  // for an Epson.
  r.Printer = PrinterKind::Unknown;
  for (const PrinterCode& p : kPrinterCodes)
    if (code[0] == p.Code[0] && code[1] == p.Code[1]) r.Printer = p.Kind;
  if (r.Printer == PrinterKind::Unknown) r.UnknownPrinterCode = code;
  r.DoubleCheck = static_cast<std::int16_t>(GetWord(b, 44));
  return r;
}

std::optional<ConfigRecord> ConfigRecordFromFile(std::string_view bytes) {
  // Has to come before the copy, which reads the full 46 bytes; a longer file passes and its extra
  // bytes are ignored.
  if (bytes.size() < static_cast<std::size_t>(kConfigSize)) return std::nullopt;
  std::array<std::uint8_t, kConfigSize> raw{};
  std::memcpy(raw.data(), bytes.data(), raw.size());
  const ConfigRecord read = ConfigRecord::FromBytes(raw);
  if (read.FormatNumber != 1 || read.Signature != 0x55AA) return std::nullopt;
  return read;
}

std::string UnitsTextFor(InstrumentModel model) { return model == InstrumentModel::Ppm548 ? "  ppm  " : " mg/m3 "; }

std::string AlarmRangeTextFor(InstrumentModel model) {
  return model == InstrumentModel::Ppm548 ? "(.000-50) " : "(.000-.999) ";
}

// Drops blanks anywhere in the text, not just at the ends.
std::string UnitsWithoutBlanks(std::string_view unitsText) {
  std::string s;
  for (char c : unitsText)
    if (c != ' ') s += c;
  return s;
}

}  // namespace vtx
