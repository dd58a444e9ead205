// The Linux clock: local time from the system clock, or, for the
// demonstration (VTX_DEMO_SPEED), a clock that starts at the real time and
// runs that many times as fast.
#pragma once

#include "platform/platform.h"

namespace vtx {

class LinuxClock : public Clock {
 public:
  explicit LinuxClock(double speed = 1);
  LocalTime Now() override;

 private:
  double speed_;
  double start_ = 0;  // real seconds since the epoch at construction
};

}  // namespace vtx
