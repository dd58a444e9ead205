// The instrument's 4-character value field: a reading such as ".062", or a
// status code such as "/888" that stands in for one, with the texts the
// screens and the table show for each status.
#pragma once

#include <string>
#include <string_view>

#include "records/level.h"

namespace vtx {

struct DecodedValue {
  Level Value;                // a reading 0-50, or a status
  std::string Field;          // the field as kept (4 characters)
  std::string StatusMessage;  // empty for an ordinary reading
};

// Decodes a value field, or "/DNR" after a time-out. Never fails: at worst
// the result is the status "Unrecognized Message".
DecodedValue DecodeValueField(std::string_view field);

// The 21-character table note of a stored status.
std::string StatusNote(Level level);

}  // namespace vtx
