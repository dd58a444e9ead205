// The tone queue's record of the sounding tone. The context carries it; only
// ui/sound changes it.
#pragma once

namespace vtx {

struct ToneState {
  bool Sounding = false;
  double StartTimer = 0;  // seconds since midnight when it started
  double Seconds = 0;     // its length
};

}  // namespace vtx
