#include "data/alarm_log_viewer.h"

namespace vtx {

// Not built yet.
void ViewAlarmLog(Context&) {}

}  // namespace vtx
