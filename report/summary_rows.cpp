/*
 * Copies a time line's records into a DataSet, has ComputeSummaries work out the summary table,
 * and formats the rows that carry a mean, plus the last record's.
 */
#include "report/summary_rows.h"

#include "records/summaries.h"

namespace vtx {

std::vector<std::string> SummaryRows(const Timeline& line, int interval) {
  const int count = static_cast<int>(line.Records.size());
  DataSet set(count);
  // Records count from 1 in the set, from 0 in the time line.
  for (int n = 1; n <= count; ++n) set.Records[static_cast<std::size_t>(n)] = line.Records[n - 1].Stored;
  set.Count = count;
  const SummaryTable table = ComputeSummaries(set, count, interval);
  std::vector<std::string> rows;
  for (int n = 1; n <= count; ++n)
    if (table[static_cast<std::size_t>(n)].Mean != NoSummary || n == count)
      rows.push_back(FormatDataLine(n, set, table));
  return rows;
}

}  // namespace vtx
