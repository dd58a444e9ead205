/*
 * Turns the instrument's raw field into a level with its message, and a stored status back into
 * the note of its table line. DecodeValueField goes by the first character: a slash leads to a
 * lookup in the code table, a point or digit to a number, and anything else to the unrecognized
 * status. StatusNote has a table of its own, keyed by status, so wording changed in one table does
 * not change the other.
 */
#include "records/value_field.h"

#include "util/number_format.h"

namespace vtx {

namespace {

// Field is compared whole, blanks included: "/HL " matches with its trailing blank, "/HL" without
// it does not.
struct StatusCodeEntry {
  std::string_view Field;
  Status Code;
  std::string_view Message;
};

// In the order the fields are compared.
constexpr StatusCodeEntry kStatusCodes[] = {
    {"/HL ", Status::HighLimit, "High Limit Exceeded"},
    {"/888", Status::SensorSaturated, "Sensor Saturated"},
    {"/LLL", Status::BridgeAdjust, "Bridge Adjust Needed"},
    {"/HHH", Status::SensorRegeneration, "In Sensor Regeneration"},
    {"/PPP", Status::LowAcLine, "Low AC Line Voltage"},
    {"/EEE", Status::LowBattery, "Low Battery"},
    {"/???", Status::Undefined, "Undefined Error"},
    {"/HLP", Status::HighAcLine, "High AC Line Voltage"},
    {"/NCV", Status::NonComm, "Non Comm Instrument"},
    {"/DNR", Status::DataNotReceived, "Data Not Received"},
};

constexpr std::string_view kUnrecognizedMessage = "Unrecognized Message";

DecodedValue Unrecognized(std::string field) {
  return {Status::Unrecognized, std::move(field), std::string(kUnrecognizedMessage)};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DecodedValue DecodeValueField(std::string_view field) {
  // An empty field gets a first character that matches neither branch, so it ends as "/URM".
  char first = field.empty() ? '\0' : field[0];
  if (first == '/') {
    for (const auto& entry : kStatusCodes)
      if (field == entry.Field) return {entry.Code, std::string(field), std::string(entry.Message)};
    return Unrecognized("/URM");
  }
  if (first == '.' || IsDigit(first)) {
    // Characters 2-4 must be ".", "/" or a digit (codes 46-57); a field cut
    // short fails the check too.
    for (std::size_t i = 1; i < 4; ++i)
      if (i >= field.size() || field[i] < 46 || field[i] > 57) return Unrecognized(std::string(field));
    // The value as the instrument's single precision holds it.
    float value = static_cast<float>(ParseNumber(field.substr(0, 4)));
    // Above 50 the number is given up for a status: "50.0" stays a reading, "50.1" becomes
    // HighLimit with the field "/HL ".
    if (value > 50) return {Status::HighLimit, "/HL ", "High Limit Exeeded"};
    return {Level(value), std::string(field.substr(0, 4)), ""};
  }
  return Unrecognized("/URM");
}

// Each text is padded to 21 characters because FormatDataLine appends it as it is to a line of
// fixed length. A level that matches no row gets the last text.
std::string StatusNote(Level level) {
  struct Note {
    Status Code;
    const char* Text;
  };
  static constexpr Note kNotes[] = {
      {Status::HighLimit, "  High Limit Exceeded"},       {Status::SensorSaturated, "  Sensor Saturated   "},
      {Status::BridgeAdjust, " Bridge Adjust Needed"},    {Status::SensorRegeneration, "  In Sensor Regen.   "},
      {Status::LowAcLine, "  Low AC Line Voltage"},       {Status::LowBattery, "  Low Battery        "},
      {Status::Undefined, "  Undefined Error    "},       {Status::HighAcLine, " High AC Line Voltage"},
      {Status::DataNotReceived, "  Data Not Received  "},
  };
  for (const auto& note : kNotes)
    if (level.Is(note.Code)) return note.Text;
  return " Unrecognized Message";
}

}  // namespace vtx
