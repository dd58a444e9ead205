// The summary statistics and the lines of the table of a stored data set:
// the running minimum, maximum and mean per summary interval, the number
// text of every column, the 74-character table line and its column heading.
// Pure: the table display, the .PRN file and the printout all take their
// lines from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/config_record.h"
#include "records/data_record.h"

namespace vtx {

// The mean of a record that does not close a summary interval.
inline constexpr float NoSummary = -2;

struct SummaryEntry {
  float Min = 0;
  float Max = 0;
  float Mean = NoSummary;
};

// One entry per record, numbered like the records: entry 0 is not used.
using SummaryTable = std::vector<SummaryEntry>;

// The summary interval a typed answer gives: its number rounded to a whole
// number of minutes (no number: 0), held to 0-60.
int SummaryIntervalFrom(std::string_view typed);

// Running statistics of records 1..count over intervals of `interval`
// minutes (0: from record 1 on). Status records carry the running values
// and may close an interval; they never enter a minimum, maximum or mean.
SummaryTable ComputeSummaries(const DataSet& set, int count, int interval);

// A blank (the sign place) for a number that is not negative, then the
// shortest form with at most 7 significant digits: " .062", " 12.5", " 0".
std::string NumberText(double value);

// Table line of record n (1..Count), 74 characters.
std::string FormatDataLine(int n, const DataSet& set, const SummaryTable& table);

// The column heading over the table lines, for the configured instrument.
std::string TableHeaderLine(InstrumentModel model);

// The .PRN file of a data file: the name up to its last full stop, then
// ".PRN" (DATA.001 gives DATA.PRN, REPORT.1A gives REPORT.PRN).
std::string PrnFileName(const std::string& dataFileName);

}  // namespace vtx
