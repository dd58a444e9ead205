// One logger command: the text goes out as it is, the fixed wait passes, and
// whatever the receive buffer then holds is the reply. The logger is never
// asked twice and never waited for longer.
#pragma once

#include <string>

namespace vtx {

struct Context;

// The fixed waits after each logger command, in seconds.
namespace logger_wait {
inline constexpr double Units = 0.17;        // "H"
inline constexpr double SetPoint = 0.17;     // "T"
inline constexpr double Record = 0.23;       // "F", "G"
inline constexpr double Revision = 0.25;     // "K"
inline constexpr double DoubleCheck = 0.25;  // "O1", "O0"
inline constexpr double Interval = 0.17;     // "C" and 2 characters
inline constexpr double ReadBack = 0.17;     // "S"
inline constexpr double SetPointSet = 0.23;  // "D" and 6 digits
inline constexpr double Clock = 0.34;        // "A" and YYMMDDhhmmss
inline constexpr double Clear = 0.12;        // "B"
}  // namespace logger_wait

// Sends the command and returns the receive buffer after the wait.
std::string AskLogger(Context& ctx, const std::string& command, double wait);

}  // namespace vtx
