// One reading as the program takes it, once: the decoded reply (or "/DNR"
// after a time-out) and the PC clock's date and time when it arrived. From
// the reply on only this value travels: to the data file, the alarm check
// and the graph.
#pragma once

#include "records/value_field.h"
#include "util/date_codec.h"

namespace vtx {

struct Reading {
  DecodedValue Decoded;  // Value (a reading or a status), Field as kept, StatusMessage
  CalendarDate Date;
  ClockTime Time;
};

}  // namespace vtx
