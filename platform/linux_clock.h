// The Linux clock: local time from the system clock.
#pragma once

#include "platform/platform.h"

namespace vtx {

class LinuxClock : public Clock {
 public:
  LocalTime Now() override;
};

}  // namespace vtx
