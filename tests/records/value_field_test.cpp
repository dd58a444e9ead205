/*
 * Checks how a four-character value field becomes a level, a kept text and a message, and how a
 * level becomes a note or a model gives its texts. Readings and statuses share one number range:
 * up to 50 is a reading, and codes such as 53 stand for a status. The tests run tables of cases
 * and share no state.
 */
#include "records/value_field.h"

#include "records/config_record.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

// Two kinds of refusal both give 65. A field that does not start like a number or a known code is
// replaced by /URM, while one that starts like a number but has a bad character or too few
// characters keeps its own text.
TEST(ValueField, DecodeValueField) {
  struct Case {
    std::string field;
    float value;
    const char* kept;
    const char* message;
  } cases[] = {
      {"/HL ", 53, "/HL ", "High Limit Exceeded"},
      {"/888", 54, "/888", "Sensor Saturated"},
      {"/LLL", 55, "/LLL", "Bridge Adjust Needed"},
      {"/HHH", 56, "/HHH", "In Sensor Regeneration"},
      {"/PPP", 57, "/PPP", "Low AC Line Voltage"},
      {"/EEE", 58, "/EEE", "Low Battery"},
      {"/???", 59, "/???", "Undefined Error"},
      {"/HLP", 60, "/HLP", "High AC Line Voltage"},
      {"/NCV", 63, "/NCV", "Non Comm Instrument"},
      {"/DNR", 64, "/DNR", "Data Not Received"},
      {"/XYZ", 65, "/URM", "Unrecognized Message"},  // unknown code
      {"/HL", 65, "/URM", "Unrecognized Message"},   // cut short
      {"ABCD", 65, "/URM", "Unrecognized Message"},  // starts with a letter
      {" .06", 65, "/URM", "Unrecognized Message"},
      {"", 65, "/URM", "Unrecognized Message"},
      {".062", 0.062f, ".062", ""},
      {"0.12", 0.12f, "0.12", ""},
      {"12.5", 12.5f, "12.5", ""},
      {"50.0", 50, "50.0", ""},                    // 50 is still a reading
      {"51.2", 53, "/HL ", "High Limit Exeeded"},  // above 50: the high limit
      {"9999", 53, "/HL ", "High Limit Exeeded"},
      {".0/5", 0, ".0/5", ""},  // "/" passes, reading stops there
      {".1/2", 0.1f, ".1/2", ""},
      {"1 23", 65, "1 23", "Unrecognized Message"},  // bad character: field kept
      {"1.2:", 65, "1.2:", "Unrecognized Message"},
      {std::string("1\r\n2"), 65, "1\r\n2", "Unrecognized Message"},
      {"1.2", 65, "1.2", "Unrecognized Message"},  // cut short
  };
  // The comparison is exact, so .062 has to decode to the single-precision value. The brackets
  // make blanks in a failing field visible.
  for (const auto& c : cases) {
    DecodedValue d = DecodeValueField(c.field);
    EXPECT_EQ(d.Value.Value(), c.value) << "[" << c.field << "]";
    EXPECT_EQ(d.Field, c.kept) << "[" << c.field << "]";
    EXPECT_EQ(d.StatusMessage, c.message) << "[" << c.field << "]";
  }
}

// Codes match exactly: 53.5 is not taken as 53. Code 63 gets the unrecognized note here, although
// decoding /NCV gives it a message of its own.
TEST(ValueField, StatusNotes) {
  struct Case {
    double value;
    const char* note;
  } cases[] = {
      {53, "  High Limit Exceeded"},     {54, "  Sensor Saturated   "}, {55, " Bridge Adjust Needed"},
      {56, "  In Sensor Regen.   "},     {57, "  Low AC Line Voltage"}, {58, "  Low Battery        "},
      {59, "  Undefined Error    "},     {60, " High AC Line Voltage"}, {64, "  Data Not Received  "},
      {63, " Unrecognized Message"},     {65, " Unrecognized Message"}, {52, " Unrecognized Message"},
      {50.001, " Unrecognized Message"}, {61, " Unrecognized Message"}, {53.5, " Unrecognized Message"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatusNote(Level(c.value)), c.note) << c.value;
    // Notes are padded to one fixed width, so a new note must also fill 21 characters.
    EXPECT_EQ(StatusNote(Level(c.value)).size(), 21u);
  }
}

TEST(InstrumentUnits, TextsOfEachModel) {
  EXPECT_EQ(UnitsTextFor(InstrumentModel::Ppm548), "  ppm  ");
  EXPECT_EQ(UnitsTextFor(InstrumentModel::MgM3_726), " mg/m3 ");
  // An unknown model falls back to the mg/m3 text.
  EXPECT_EQ(UnitsTextFor(InstrumentModel::Unknown), " mg/m3 ");
  EXPECT_EQ(AlarmRangeTextFor(InstrumentModel::Ppm548), "(.000-50) ");
  EXPECT_EQ(AlarmRangeTextFor(InstrumentModel::MgM3_726), "(.000-.999) ");
}

}  // namespace
}  // namespace vtx
