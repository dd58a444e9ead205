// The instrument's live commands and the replies around the value field:
// command bytes, the units reply and the non-communication reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/value_field.h"

namespace vtx {

// The commands of live operation, by the byte that goes on the wire.
enum class Command : std::uint8_t {
  ReadingRequest = 190,
  UnitsQuery = 239,
  PrePoll = 237,
  AlarmOn = 232,
  AlarmOff = 233,
};

// The reply of an instrument without the communication option.
constexpr std::string_view NonCommReply = "/NCV,";

// The units label of a units reply: its first 7 characters with A-Z
// lowered (padded with blanks if the reply is shorter).
std::string UnitsFromReply(std::string_view buffer);

}  // namespace vtx
