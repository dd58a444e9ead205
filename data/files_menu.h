// The Files menu of "Display Stored Data": it owns the one data set in
// memory that the stored-data screens work on and the name of the file it
// came from (the current file, shown in a box while one is loaded). The
// user loads a file through the directory chooser, shows it as a table or a
// graph, views the alarm log, or leaves for the command shell and comes
// back; leaving the menu discards the data.
#pragma once

#include <functional>
#include <string>

#include "records/data_record.h"

namespace vtx {

struct Context;

// The screens the menu's items open. The program uses the real ones; a test
// can look at what each is handed.
struct StoredDataScreens {
  std::function<void(Context&, const DataSet&, const std::string&)> ShowText;
  std::function<void(Context&, const DataSet&, const std::string&)> ShowGraph;
  std::function<void(Context&)> ViewLog;
};
StoredDataScreens ProgramScreens();

void FilesMenu(Context& ctx);
void FilesMenu(Context& ctx, const StoredDataScreens& screens);

}  // namespace vtx
