// The rows of vtx-export: the year a stored two-digit year is read as, the
// unit from CONFIG.DAT, data files whole and damaged, alarm lines, and the
// quoting of the CSV and JSON forms.
#include "export/export_records.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/config.h"
#include "records/data_record.h"
#include "operate/alarm_log.h"

namespace vtx {
namespace {

// Builds the stored form of a single record, six bytes long, so results can be joined with + into
// a longer file image. Records are counted from 1, which is why the one-record set fills slot 1.
std::string Record(double value, int month, int day, int year, int hour, int minute, int second) {
  DataSet set(1);
  set.Records[1] = RecordOf(Level(value), {month, day, year}, {hour, minute, second});
  return EncodeRecords(set, 1);
}

struct YearCase {
  const char* Name;
  // Given either in full (1995) or as two digits (5, 99); both forms go through the same packing
  // in Record.
  int Written;   // the year as the program or the logger packed it
  int Exported;  // what the export reads back
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const YearCase& c, std::ostream* os) { *os << c.Name; }

class ExportYears : public ::testing::TestWithParam<YearCase> {};

// Only two digits of the year survive storage, so 80 to 99 must come back as 19xx and 00 to 79 as
// 20xx. The cases sit on both ends of that window: 1980 is its first year, 2079 its last; a
// logger's 99 gives 1999 and its 5 gives 2005.
TEST_P(ExportYears, TheTwoDigitYearIsReadFrom1980To2079) {
  const YearCase& c = GetParam();
  const ExportedFile file = DataFileRows("F", Record(0.1, 3, 4, c.Written, 1, 2, 4), "mg/m3");
  // An assertion that stops the test, since the next line indexes the first row.
  ASSERT_EQ(file.Rows.size(), 1u);
  EXPECT_EQ(ExportYear(file.Rows[0].Date), c.Exported);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportYears,
                         ::testing::Values(YearCase{"Pc1995", 1995, 1995}, YearCase{"Pc1980", 1980, 1980},
                                           YearCase{"Pc2026", 2026, 2026}, YearCase{"Pc2027", 2027, 2027},
                                           YearCase{"Pc2028KeptAsTwoDigits", 2028, 2028},
                                           YearCase{"Pc2079", 2079, 2079}, YearCase{"Logger05", 5, 2005},
                                           YearCase{"Logger99", 99, 1999}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExportRows, ReadingsAndStatusesWithDateTimeUnitAndNote) {
  // The first time ends in an odd second on purpose: seconds are stored in steps of two, so
  // 13:59:31 is exported as 13:59:30. The second record carries 54, a status code in place of a
  // reading.
  const std::string bytes = Record(0.062, 12, 22, 2026, 13, 59, 31) + Record(54, 12, 22, 2026, 14, 0, 0) +
                            Record(50.0, 1, 2, 2027, 23, 5, 58);
  const ExportedFile file = DataFileRows("RUN.001", bytes, "ppm");
  EXPECT_EQ(file.Problem, "");
  ASSERT_EQ(file.Rows.size(), 3u);
  // A reading has three decimals and leaves the status and note fields empty; a status does the
  // reverse and leaves the value empty. JSON writes null in the same places.
  EXPECT_EQ(CsvLine(file.Rows[0], false), "RUN.001,1,2026-12-22T13:59:30,0.062,ppm,,");
  EXPECT_EQ(CsvLine(file.Rows[1], false), "RUN.001,2,2026-12-22T14:00:00,,ppm,54,Sensor Saturated");
  EXPECT_EQ(CsvLine(file.Rows[2], false), "RUN.001,3,2027-01-02T23:05:58,50.000,ppm,,");  // 50 is a reading
  EXPECT_EQ(JsonLine(file.Rows[0], false),
            R"({"file":"RUN.001","record":1,"datetime":"2026-12-22T13:59:30","value":0.062,"unit":"ppm",)"
            R"("status":null,"note":null})");
  EXPECT_EQ(JsonLine(file.Rows[1], false),
            R"({"file":"RUN.001","record":2,"datetime":"2026-12-22T14:00:00","value":null,"unit":"ppm",)"
            R"("status":54,"note":"Sensor Saturated"})");
}

TEST(ExportRows, ALengthNotAMultipleOfSixNamesTheOffsetAndKeepsTheWholeRecords) {
  // Two whole records take 12 bytes and the three stray ones make 15, so the damage starts at
  // offset 12, just behind the last whole record.
  const std::string bytes = Record(0.1, 1, 1, 2026, 0, 0, 0) + Record(0.2, 1, 1, 2026, 0, 1, 0) + "\x01\x02\x03";
  const ExportedFile file = DataFileRows("CUT.001", bytes, "mg/m3");
  EXPECT_NE(file.Problem.find("15 bytes"), std::string::npos) << file.Problem;
  EXPECT_NE(file.Problem.find("offset 12"), std::string::npos) << file.Problem;
  ASSERT_EQ(file.Rows.size(), 2u);
  // The comparison is exact, without a tolerance: the decoded reading has to be the same number as
  // the literal 0.2.
  EXPECT_EQ(file.Rows[1].Value, 0.2);

  EXPECT_EQ(DataFileRows("E", "", "mg/m3").Problem, "");  // an empty file is whole
  // With a single byte there is no whole record, so the damage begins at offset 0.
  EXPECT_NE(DataFileRows("S", "\x01", "mg/m3").Problem.find("offset 0"), std::string::npos);
}

TEST(ExportRows, NamesAndTextsAreQuotedForCsvAndEscapedForJson) {
  ExportRow row;
  row.File = "a,\"b\".001";
  row.Value = 1;
  row.Unit = "mg/m3";
  EXPECT_EQ(CsvLine(row, false).substr(0, 13), "\"a,\"\"b\"\".001\"");
  row.File = "tab\there\\";
  EXPECT_EQ(JsonLine(row, false).substr(0, 26), R"({"file":"tab\u0009here\\",)");
}

TEST(ExportUnit, FromTheConfiguredInstrumentElseMgPerCubicMetre) {
  // The chosen instrument must be one that measures in ppm: mg/m3 is also the answer for an
  // unusable configuration, so it would not show that the record was read.
  ConfigRecord ppm;
  ppm.Instrument = InstrumentModel::Ppm548;
  const auto bytes = ppm.ToBytes();
  const std::string config(bytes.begin(), bytes.end());
  EXPECT_EQ(UnitFromConfig(config), "ppm");
  EXPECT_EQ(UnitFromConfig(std::nullopt), "mg/m3");
  EXPECT_EQ(UnitFromConfig(config.substr(0, 40)), "mg/m3");  // too short to be one
  std::string foreign = config;
  // Only one byte is changed and the length stays right, so this is turned down for its signature
  // and not for its size.
  foreign[2] = 0;  // not the program's signature
  EXPECT_EQ(UnitFromConfig(foreign), "mg/m3");
}

TEST(ExportAlarms, LinesAsTheRunAndTheDownloadWriteThem) {
  const std::string log = AlarmLogLine(".062", " mg/m3 ", "13:59:30", "12/22/26", true, 0.05f) + "\r\n" +
                          AlarmLogLine("/888", " mg/m3 ", "14:00:00", "12/22/26", false, 0.05f) + "\r\n" + "\f\r\n" +
                          "not an alarm line at all, but long enough to be read as one\r\n" +
                          AlarmLogLine("1.25", "  ppm  ", "08:00:02", "01/02/05", true, 1.5f) + "\r\n";
  const ExportedFile file = AlarmLogRows("ALARM.LOG", log);
  EXPECT_NE(file.Problem.find("line 3"), std::string::npos) << file.Problem;  // the form feed line is no line
  ASSERT_EQ(file.Rows.size(), 3u);
  EXPECT_EQ(CsvHeader(true), "file,record,datetime,value,unit,status,note,event,level");
  EXPECT_EQ(CsvLine(file.Rows[0], true), "ALARM.LOG,1,2026-12-22T13:59:30,0.062,mg/m3,,,above,.05");
  // The field /888 is a status and not a number, so the value stays empty and code 54 appears with
  // its note. The false passed to AlarmLogLine comes out as "below".
  EXPECT_EQ(CsvLine(file.Rows[1], true), "ALARM.LOG,2,2026-12-22T14:00:00,,mg/m3,54,Sensor Saturated,below,.05");
  EXPECT_EQ(CsvLine(file.Rows[2], true), "ALARM.LOG,3,2005-01-02T08:00:02,1.250,ppm,,,above,1.5");
  // Cut from "event" to the end of the text, so the check also proves that event and level are the
  // last members of the object.
  EXPECT_EQ(JsonLine(file.Rows[0], true).substr(JsonLine(file.Rows[0], true).find("\"event\"")),
            R"("event":"above","level":0.05})");
  EXPECT_EQ(JsonLine(file.Rows[2], true).substr(JsonLine(file.Rows[2], true).find("\"event\"")),
            R"("event":"above","level":1.5})");
}

// The level is a number in JSON, as the readings are, with the digits the
// line gives it; CSV keeps the line's own text.
struct LevelCase {
  const char* Name;
  float Level;       // as the run or the download had it
  const char* Json;  // the "level" of the JSON line
  const char* Csv;   // the last CSV field
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.Name; }

class ExportAlarmLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ExportAlarmLevels, AreJsonNumbers) {
  const LevelCase& c = GetParam();
  const ExportedFile file =
      AlarmLogRows("ALARM.LOG", AlarmLogLine(".062", " mg/m3 ", "13:59:30", "12/22/26", true, c.Level) + "\r\n");
  ASSERT_EQ(file.Rows.size(), 1u) << file.Problem;
  const std::string json = JsonLine(file.Rows[0], true);
  EXPECT_EQ(json.substr(json.find("\"level\":")), std::string("\"level\":") + c.Json + "}");
  const std::string csv = CsvLine(file.Rows[0], true);
  // The level is the last CSV field, so everything after the last comma is the level.
  EXPECT_EQ(csv.substr(csv.rfind(',') + 1), c.Csv);
}

// JSON allows no number that begins with a point, so .0125 needs a leading zero there while CSV
// keeps it as written. The tiny level covers the exponent form, where the two outputs also differ
// in the case of the letter.
INSTANTIATE_TEST_SUITE_P(Cases, ExportAlarmLevels,
                         ::testing::Values(LevelCase{"Hundredths", 0.05f, "0.05", ".05"},
                                           LevelCase{"TenThousandths", 0.0125f, "0.0125", ".0125"},
                                           LevelCase{"Whole", 50.0f, "50", "50"},
                                           LevelCase{"WithUnitPlace", 1.5f, "1.5", "1.5"},
                                           LevelCase{"Tiny", 1e-8f, "1e-08", "1E-08"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExportAlarms, ALineWhoseLevelIsNoNumberIsNoAlarmLine) {
  std::string line = AlarmLogLine(".062", " mg/m3 ", "13:59:30", "12/22/26", true, 0.05f);
  // Relies on the level's text ".05" starting at index 50 of the line. The replacement has the
  // same length, so the other fields keep their columns and only the level is spoilt; a change of
  // the line layout must move this index too.
  line.replace(50, 3, "x05");
  const ExportedFile file = AlarmLogRows("ALARM.LOG", line + "\r\n");
  EXPECT_TRUE(file.Rows.empty());
  EXPECT_EQ(file.Problem, "damaged: line 1 not an alarm line");
}

// A name that is not UTF-8 still makes valid JSON text: each byte that is
// not part of a valid UTF-8 sequence comes out as the character of that
// number, \u00XX; valid sequences pass unchanged.
struct JsonNameCase {
  const char* Name;
  std::string File;
  std::string Json;  // the file's JSON string, quotes included
};
void PrintTo(const JsonNameCase& c, std::ostream* os) { *os << c.Name; }

class ExportJsonNames : public ::testing::TestWithParam<JsonNameCase> {};

// Checks three adjoining pieces: the start of the object, the expected name, and the member that
// follows. The last one shows that nothing was added after the name; the record number is 0
// because the row never sets it.
TEST_P(ExportJsonNames, AreValidJsonText) {
  const JsonNameCase& c = GetParam();
  ExportRow row;
  row.File = c.File;
  row.Value = 0.5;
  row.Unit = "mg/m3";
  const std::string json = JsonLine(row, false);
  const std::string prefix = "{\"file\":";
  ASSERT_EQ(json.substr(0, prefix.size()), prefix);
  EXPECT_EQ(json.substr(prefix.size(), c.Json.size()), c.Json);
  EXPECT_EQ(json.substr(prefix.size() + c.Json.size(), 12), ",\"record\":0,");
}

// The invalid cases follow the UTF-8 rules: overlong forms, the surrogate U+D800, and U+110000,
// one past the last code point. In LeadAfterALead only the first C3 is escaped, since the second
// one starts a valid pair. The literal in CutBeforeAnAsciiByte is split because an A directly
// after \x82 would be read as another hex digit. DEL is escaped as well, although it is valid
// ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportJsonNames,
    ::testing::Values(JsonNameCase{"Ascii", "RUN.001", R"("RUN.001")"},
                      JsonNameCase{"TwoByteUtf8", "CAF\xC3\x89.001", "\"CAF\xC3\x89.001\""},
                      JsonNameCase{"ThreeByteUtf8", "\xE2\x82\xAC.001", "\"\xE2\x82\xAC.001\""},
                      JsonNameCase{"FourByteUtf8", "\xF0\x9F\x98\x80.001", "\"\xF0\x9F\x98\x80.001\""},
                      JsonNameCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
                      JsonNameCase{"Latin1Byte", "CAF\xC9.001", R"("CAF\u00c9.001")"},
                      JsonNameCase{"Cp437Byte", "CAF\x90.001", R"("CAF\u0090.001")"},
                      JsonNameCase{"HighBytes", "\xFE\xFF", R"("\u00fe\u00ff")"},
                      JsonNameCase{"CutAtTheEnd", "A\xE2\x82", R"("A\u00e2\u0082")"},
                      JsonNameCase{"CutBeforeAnAsciiByte",
                                   "\xE2\x82"
                                   "A",
                                   R"("\u00e2\u0082A")"},
                      JsonNameCase{"LeadAfterALead", "\xC3\xC3\x89", "\"\\u00c3\xC3\x89\""},
                      JsonNameCase{"Overlong", "\xC0\xAF\xE0\x80\xAF", R"("\u00c0\u00af\u00e0\u0080\u00af")"},
                      JsonNameCase{"Surrogate", "\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},
                      JsonNameCase{"AboveTheLastCodePoint", "\xF4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
                      JsonNameCase{"ControlsAndQuotes", "a\"b\\\x01\x7F", R"("a\"b\\\u0001\u007f")"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
