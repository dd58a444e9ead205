// Downloading the data logger: the units label and the alarm set-point, then
// every stored record in turn, each data set into its own data file (base
// name .001, .002, ...), with an alarm log line at every crossing of the
// logger's set-point.
#pragma once

namespace vtx {

struct Context;

void DownloadLogger(Context& ctx);

}  // namespace vtx
