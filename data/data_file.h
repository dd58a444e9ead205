// The data file: the records of a data set, 6 bytes each, no header. The
// file-name test, saving and loading that every producer and reader shares.
#pragma once

#include <string>

#include "records/data_record.h"

namespace vtx {

struct Context;

// True when the name can be used; false after its message was shown.
bool CheckFileName(Context& ctx, const std::string& name);
// Writes records 1 to count of the set to the named file, replacing it whole.
void SaveDataFile(Context& ctx, const std::string& name, int count, const DataSet& set);
// Reads the named file into the set (at most 1500 records); returns Count.
// A name the file-name test refuses leaves the set as it was.
int LoadDataFile(Context& ctx, const std::string& name, DataSet& set);
// The load after the file-name test: for a caller that has made the test
// itself and must know whether the name was taken.
int ReadDataFile(Context& ctx, const std::string& name, DataSet& set);

}  // namespace vtx
