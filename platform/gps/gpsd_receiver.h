// gpsd read through libgps on a thread of its own. The thread connects,
// asks for the JSON watch, and keeps the newest fix with the moment it came
// (on a monotonic clock); a gpsd that is missing, goes away, falls silent
// or sends what libgps cannot take ends the session, and the thread tries
// again after a pause. Position() only looks at what the thread kept, under
// a lock, so it never waits on gpsd; a fix the thread no longer renews goes
// stale by itself.
#pragma once

#include <gps.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/gps/gps_receiver.h"
#include "platform/gps/gpsd_address.h"
#include "platform/libraries/shared_library.h"

namespace vtx {

// The library whose structures this build was compiled against: a libgps
// of another API major lays out gps_data_t otherwise, and carries another
// soname, so it is never opened.
#if GPSD_API_MAJOR_VERSION == 11
inline constexpr const char* kGpsSoname = "libgps.so.28";
#else
#error "this libgps API major has no soname here yet: add it beside the one above"
#endif

struct GpsFunctions {
  decltype(&::gps_open) Open = nullptr;
  decltype(&::gps_close) Close = nullptr;
  decltype(&::gps_stream) Stream = nullptr;
  decltype(&::gps_waiting) Waiting = nullptr;
  decltype(&::gps_read) Read = nullptr;
  decltype(&::gps_errstr) ErrorText = nullptr;
};

class GpsLibrary : public LibraryFunctions<GpsFunctions> {
 public:
  explicit GpsLibrary(const std::string& soname = kGpsSoname);
  // The one the program uses, never destroyed: a receiver's thread may
  // still be in a call when the program ends.
  static GpsLibrary& Program();
};

// What a fix of gpsd's says as a position: none without a 2D or 3D fix
// with a latitude and longitude on the globe; the altitude of a 3D fix
// alone (above mean sea level, or above the ellipsoid where gpsd gives
// only that); the horizontal error where gpsd estimates one.
std::optional<GpsPosition> PositionOfFix(const gps_fix_t& fix);

class GpsdReceiver : public GpsReceiver {
 public:
  struct Options {
    double RetrySeconds = 2;    // between a session that ended and the next try
    double SilentSeconds = 10;  // a session that hears nothing this long is ended
    // How long the end waits for the thread, which is then left to end
    // alone: only a connect to a host that never answers takes longer, and
    // the thread touches nothing but its own state.
    double StopSeconds = 2;
    // Seconds on a monotonic clock, for the fix's age; empty: the system's.
    std::function<double()> Clock{};
    GpsLibrary* Library = nullptr;  // null: the program's
  };

  GpsdReceiver(GpsdAddress address, Options options);
  ~GpsdReceiver() override;
  GpsdReceiver(const GpsdReceiver&) = delete;
  GpsdReceiver& operator=(const GpsdReceiver&) = delete;

  std::optional<GpsPosition> Position() override;
  std::string Problem() override;
  // Sessions begun so far (each a connection gpsd took).
  int Sessions() const;
  // Messages of gpsd's read so far, fix or not.
  int Messages() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace vtx
