#include "print/print_text.h"

namespace vtx {

// The printer port is not built yet: nothing is ready, nothing is printed.
bool PrinterReady(Context&) { return false; }

void PrintText(Context&, int, const PrintLine&, const std::string&, const std::string&) {}

}  // namespace vtx
