// The configuration record's codec: what the type number and printer code
// mean, and bytes the program does not know kept exactly.
#include "records/config_record.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vtx {
namespace {

// Starts from a default record so that only the type number and printer code differ from it. The
// type goes in low byte first: 548 is 0x0224, so byte 39 gets 0x24 and byte 40 gets 0x02. The
// masks also let -3 through, as 0xFD and 0xFF.
std::array<std::uint8_t, kConfigSize> BytesWith(int type, char p0, char p1) {
  std::array<std::uint8_t, kConfigSize> b = ConfigRecord{}.ToBytes();
  b[39] = static_cast<std::uint8_t>(type & 0xFF);
  b[40] = static_cast<std::uint8_t>((type >> 8) & 0xFF);
  b[42] = static_cast<std::uint8_t>(p0);
  b[43] = static_cast<std::uint8_t>(p1);
  return b;
}

// Type and Code are the raw values put into the bytes, Code being read as exactly two characters;
// Model and Printer are what they must decode to.
struct CodeCase {
  const char* Name;
  int Type;
  const char* Code;
  InstrumentModel Model;
  PrinterKind Printer;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.Name; }

class ConfigCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ConfigCodes, AreDecodedOnceAndWrittenBackByteForByte) {
  const CodeCase& c = GetParam();
  const auto bytes = BytesWith(c.Type, c.Code[0], c.Code[1]);
  const ConfigRecord r = ConfigRecord::FromBytes(bytes);
  EXPECT_EQ(r.Instrument, c.Model);
  EXPECT_EQ(r.Printer, c.Printer);
  // For 999 and -3 the model is only Unknown, so the number has to survive beside it. The -3 case
  // also shows that the two bytes are read back as a signed value.
  EXPECT_EQ(r.InstrumentTypeNumber(), c.Type);
  EXPECT_EQ(r.ToBytes(), bytes);
}

// Printer codes are matched by case: "EP" is Epson, while "ep" is Unknown and still has to be
// written back in lower case.
INSTANTIATE_TEST_SUITE_P(
    Codes, ConfigCodes,
    ::testing::Values(CodeCase{"Ppm548Epson", 548, "EP", InstrumentModel::Ppm548, PrinterKind::Epson},
                      CodeCase{"MgM3726Ibm", 726, "IB", InstrumentModel::MgM3_726, PrinterKind::Ibm},
                      CodeCase{"MgM3726LaserJet", 726, "HP", InstrumentModel::MgM3_726, PrinterKind::LaserJet},
                      CodeCase{"UnknownTypeAndPrinter", 999, "XX", InstrumentModel::Unknown, PrinterKind::Unknown},
                      CodeCase{"NegativeTypeLowerCasePrinter", -3, "ep", InstrumentModel::Unknown,
                               PrinterKind::Unknown}),
    [](const auto& info) { return std::string(info.param.Name); });

// Starting from codes that decode to Unknown shows that the kept raw bytes give way once a known
// model or printer is set. Otherwise 999 and "XX" would be written again.
TEST(ConfigCodes, AChangedFieldIsWrittenAsItsModelsCode) {
  ConfigRecord r = ConfigRecord::FromBytes(BytesWith(999, 'X', 'X'));
  r.Instrument = InstrumentModel::Ppm548;
  r.Printer = PrinterKind::LaserJet;
  EXPECT_EQ(r.ToBytes(), BytesWith(548, 'H', 'P'));
}

}  // namespace
}  // namespace vtx
