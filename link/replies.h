// The instrument's live replies: command bytes, the 4-character value field
// and the status codes that stand in for a reading, with their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtx {

constexpr std::uint8_t ReadingRequest = 190;
constexpr std::uint8_t UnitsQuery = 239;
constexpr std::uint8_t PrePollCommand = 237;
constexpr std::uint8_t AlarmOnCommand = 232;
constexpr std::uint8_t AlarmOffCommand = 233;

// The reply of an instrument without the communication option.
constexpr std::string_view NonCommReply = "/NCV,";

struct DecodedValue {
  float Value = 0;            // a reading 0-50, or a status code 53-65
  std::string Field;          // the field as kept (4 characters)
  std::string StatusMessage;  // empty for an ordinary reading
};

// Decodes a value field, or "/DNR" after a time-out. Never fails: at worst
// the result is status 65, "Unrecognized Message".
DecodedValue DecodeValueField(std::string_view field);

// The 21-character table note of a stored value above 50.000.
std::string StatusNote(double value);

// "  ppm  " for type 548, " mg/m3 " for 726 (and any other type).
std::string UnitsTextFor(int instrumentType);
// "(.000-50) " for type 548, "(.000-.999) " for 726 (and any other type).
std::string AlarmRangeTextFor(int instrumentType);

// The units label of a units reply: its first 7 characters with A-Z
// lowered (padded with blanks if the reply is shorter).
std::string UnitsFromReply(std::string_view buffer);

// The units label without its blanks ("mg/m3"), as prompts and headings show it.
std::string UnitsWithoutBlanks(std::string_view unitsText);

}  // namespace vtx
