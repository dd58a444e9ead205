#include "data/text_display.h"

namespace vtx {

// Not built yet.
void ShowDataText(Context&, const DataSet&, const std::string&) {}

}  // namespace vtx
