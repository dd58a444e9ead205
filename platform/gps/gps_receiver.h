// The GPS as survey mode sees it: the newest fix gpsd gave, when it is fresh
// enough to stand for where a reading was taken. Asking never waits: the
// receiver reads gpsd on a thread of its own, and a gpsd that is missing,
// silent or talking nonsense only means there is no position.
#pragma once

#include <optional>
#include <string>

#include "records/survey_point.h"

namespace vtx {

// A fix older than this says nothing about where the reading is taken.
inline constexpr double kGpsFixFreshSeconds = 5.0;

class GpsReceiver {
 public:
  virtual ~GpsReceiver() = default;
  // The newest fix not older than kGpsFixFreshSeconds; none without one.
  virtual std::optional<GpsPosition> Position() = 0;
  // Why there is no position for a reason the user can mend (gpsd's library
  // missing, gpsd not answering), for the screens to show; empty while gpsd
  // is read, with a fix or without.
  virtual std::string Problem() { return {}; }
};

}  // namespace vtx
