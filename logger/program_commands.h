// The texts of the logger's programming commands: the firmware revision of
// a "K" reply, the interval and set-point as typed turned into the logger's
// fixed-width digits, and the clock command from the PC's date and time.
#pragma once

#include <string>

namespace vtx {

// The revision letter of a "K" reply ("MEMSTOR REV " and the letter); "A"
// for any other reply.
char FirmwareRevision(const std::string& reply);
// Revisions below "G" know no double checking of high readings.
bool SupportsDoubleCheck(char revision);

// The two characters of the interval command: a blank field is "00", one
// digit gets a leading 0, and anything above 60 is 60.
std::string NormaliseInterval(std::string typed);
// The six characters of the set-point command, by the position of the
// first full stop: 5 is 005000, .05 is 000050, 1.5 is 001500, 12.5 is 012500.
std::string NormaliseSetPoint(std::string typed);
// "A" and YYMMDDhhmmss from the clock's "MM-DD-YYYY" and "HH:MM:SS".
std::string ClockCommand(const std::string& dateText, const std::string& timeText);

}  // namespace vtx
