#include "link/replies.h"

#include "util/number_format.h"

namespace vtx {

namespace {

struct StatusCodeEntry {
  std::string_view Field;
  float Code;
  std::string_view Message;
};

// In the order the fields are compared.
constexpr StatusCodeEntry kStatusCodes[] = {
    {"/HL ", 53, "High Limit Exceeded"},  {"/888", 54, "Sensor Saturated"},
    {"/LLL", 55, "Bridge Adjust Needed"}, {"/HHH", 56, "In Sensor Regeneration"},
    {"/PPP", 57, "Low AC Line Voltage"},  {"/EEE", 58, "Low Battery"},
    {"/???", 59, "Undefined Error"},      {"/HLP", 60, "High AC Line Voltage"},
    {"/NCV", 63, "Non Comm Instrument"},  {"/DNR", 64, "Data Not Received"},
};

constexpr float kUnrecognized = 65;
constexpr std::string_view kUnrecognizedMessage = "Unrecognized Message";

DecodedValue Unrecognized(std::string field) {
  return {kUnrecognized, std::move(field), std::string(kUnrecognizedMessage)};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DecodedValue DecodeValueField(std::string_view field) {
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
    float value = static_cast<float>(ParseNumber(field.substr(0, 4)));
    if (value > 50) return {53, "/HL ", "High Limit Exeeded"};
    return {value, std::string(field.substr(0, 4)), ""};
  }
  return Unrecognized("/URM");
}

std::string StatusNote(double value) {
  struct Note { double Code; const char* Text; };
  static constexpr Note kNotes[] = {
      {53, "  High Limit Exceeded"}, {54, "  Sensor Saturated   "}, {55, " Bridge Adjust Needed"},
      {56, "  In Sensor Regen.   "}, {57, "  Low AC Line Voltage"}, {58, "  Low Battery        "},
      {59, "  Undefined Error    "}, {60, " High AC Line Voltage"}, {64, "  Data Not Received  "},
  };
  for (const auto& note : kNotes)
    if (value == note.Code) return note.Text;
  return " Unrecognized Message";
}

std::string UnitsTextFor(int instrumentType) {
  return instrumentType == 548 ? "  ppm  " : " mg/m3 ";
}

std::string AlarmRangeTextFor(int instrumentType) {
  return instrumentType == 548 ? "(.000-50) " : "(.000-.999) ";
}

std::string UnitsFromReply(std::string_view buffer) {
  std::string units(buffer.substr(0, 7));
  for (char& c : units)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Every place that shows the label counts on its 7 places.
  units.resize(7, ' ');
  return units;
}

std::string UnitsWithoutBlanks(std::string_view unitsText) {
  std::string s;
  for (char c : unitsText)
    if (c != ' ') s += c;
  return s;
}

}  // namespace vtx
