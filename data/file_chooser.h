// The directory chooser: every normal file of a directory whose extension
// begins with a digit (the numbered data files), sorted by name, each with
// its date and time, in a scrolling box with the highlight on the middle
// line. The user moves the highlight and picks a file with ENTER.
#pragma once

#include <string>
#include <vector>

#include "util/date_codec.h"
#include "util/screen_position.h"

namespace vtx {

struct Context;

// The most entries the list holds. Past it the first entries by name are
// kept: the list is always the start of the sorted directory.
constexpr int DirectoryListCapacity = 999;
constexpr int DirectoryEntryWidth = 31;

// One entry: the name padded to 14, "MM/DD/YY", the hour of the 12-hour
// clock in 4 columns, ":", the minute in 2 and "am" or "pm".
std::string DirectoryEntry(const std::string& name, const CalendarDate& date, const ClockTime& time);

// Ascending order of the texts by character codes, by a Shell sort whose
// gaps are 1, 4, 13, 40, ... (each three times the one before plus one).
void ShellSortEntries(std::vector<std::string>& entries);

// The entries of the data files in the directory the prefix names (empty:
// the current one), sorted, at most DirectoryListCapacity; shows "Getting
// Directory - wait" on the message line while it searches.
std::vector<std::string> ScanDataFiles(Context& ctx, const std::string& prefix);

// Lets the user pick a data file in a box at left, top, height rows high.
// Returns the name (without the prefix), or empty text after ESC or when
// there are no data files ("No Files Found").
std::string ChooseFile(Context& ctx, Column left, Row top, int height, const std::string& prefix);

}  // namespace vtx
