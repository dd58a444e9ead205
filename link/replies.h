// The instrument's live commands and the replies around the value field:
// command bytes, the units reply and the non-communication reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/value_field.h"

namespace vtx {

constexpr std::uint8_t ReadingRequest = 190;
constexpr std::uint8_t UnitsQuery = 239;
constexpr std::uint8_t PrePollCommand = 237;
constexpr std::uint8_t AlarmOnCommand = 232;
constexpr std::uint8_t AlarmOffCommand = 233;

// The reply of an instrument without the communication option.
constexpr std::string_view NonCommReply = "/NCV,";

// The units label of a units reply: its first 7 characters with A-Z
// lowered (padded with blanks if the reply is shorter).
std::string UnitsFromReply(std::string_view buffer);

}  // namespace vtx
