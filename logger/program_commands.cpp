/*
 * Turns typed text, the clock's texts and a logger reply into the fixed characters that
 * programming the logger needs. The functions keep no state and send nothing, so ProgramLogger can
 * compare an answer with the exact string it built.
 */
#include "logger/program_commands.h"

#include "ui/toolkit.h"
#include "util/number_format.h"

namespace vtx {

namespace {

constexpr const char* kRevisionPrefix = "MEMSTOR REV ";
constexpr std::size_t kRevisionAt = 12;

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string LastChars(const std::string& text, std::size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

}  // namespace

char FirmwareRevision(const std::string& reply) {
  if (reply.rfind(kRevisionPrefix, 0) != 0 || reply.size() <= kRevisionAt) return 'A';
  return reply[kRevisionAt];
}

bool SupportsDoubleCheck(char revision) { return revision >= 'G'; }

std::string NormaliseInterval(std::string typed) {
  if (IsBlank(typed)) typed = "00";
  TrimText(typed);
  // "5" becomes "05"; "15" becomes "015" and is cut back to "15".
  typed = LastChars("0" + typed, 2);
  if (ParseNumber(typed) > 60) typed = "60";
  return typed;
}

std::string NormaliseSetPoint(std::string typed) {
  if (IsBlank(typed)) typed = "000000";
  TrimText(typed);
  const std::size_t point = typed.find('.');
  // Without a point the number is whole units: "5" gives "005" and then "000", while of four
  // digits only the last three are kept.
  if (point == std::string::npos) return LastChars("00" + typed, 3) + "000";
  if (point >= 3) return typed;  // three digits and the point: as typed
  // Padding before the cut gives exactly three decimals: "5" becomes "500".
  const std::string decimals = (typed.substr(point + 1) + "00").substr(0, 3);
  const std::string whole = typed.substr(0, point);
  return std::string(3 - point, '0') + whole + decimals;
}

std::string ClockCommand(const std::string& dateText, const std::string& timeText) {
  const std::string year = LastChars(dateText, 2);
  return "A" + year + dateText.substr(0, 2) + dateText.substr(3, 2) + timeText.substr(0, 2) + timeText.substr(3, 2) +
         LastChars(timeText, 2);
}

}  // namespace vtx
