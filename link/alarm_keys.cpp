#include "link/alarm_keys.h"
namespace vtx {
void AttachAlarmKeys(Context&) {}
}  // namespace vtx
