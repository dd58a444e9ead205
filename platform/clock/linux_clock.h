// The Linux clock: local time from the system clock, or, for the
// demonstration (VTX_DEMO_SPEED), the demonstration's time, which starts at
// the real time and runs faster while the program waits.
#pragma once

#include "platform/platform.h"

namespace vtx {

class DemoTime;

// The system clock's seconds since the epoch.
double SystemSeconds();

class LinuxClock : public Clock {
 public:
  // demo: the demonstration's time, on SystemSeconds' scale (nullptr: the
  // real clock).
  explicit LinuxClock(const DemoTime* demo = nullptr) : demo_(demo) {}
  LocalTime Now() override;

 private:
  const DemoTime* demo_;
};

}  // namespace vtx
