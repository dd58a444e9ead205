// The table display of a stored data set: the summary interval question, the
// summaries, the paged table with its keys, print (P) and print to disk (F).
#pragma once

#include <string>

#include "records/data_record.h"

namespace vtx {

struct Context;

// Shows the set's Count records; fileName is the data file they came from
// (the current file of the Files menu), which names the printout and the
// .PRN file.
void ShowDataText(Context& ctx, const DataSet& set, const std::string& fileName);

}  // namespace vtx
