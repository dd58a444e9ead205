// The demonstration's sped-up clock (make demo): VTX_DEMO_SPEED=N makes the
// program's clock and its waits, and vtx-sim's pacing, run N times as fast,
// so that an hour's sampling run passes in a minute. Read here, in the
// platform, only; without it the clock is the real one.
#pragma once

namespace vtx {

// The factor a setting gives: a number from 1 to 3600, else 1.
double DemoSpeedFrom(const char* setting);

// The factor of this process's VTX_DEMO_SPEED, read once.
double DemoSpeed();

}  // namespace vtx
