// A real gpsd fed by gpsfake, for the tests: an NMEA log of one fix (or of
// none) written to a scratch folder and replayed over and over to a gpsd
// of gpsfake's own on a free loopback port (never the system's service).
// gpsfake and its gpsd run in a process group of their own, ended by its id
// with a bounded wait, so a test leaves nothing running; every wait here is
// bounded.
//
// An end-to-end test of vtx in a line or two:
//   vtx::test::GpsfakeSession gpsd({.Fix = vtx::test::NmeaFix{51.501233, -0.12345, 31.4}});
//   ASSERT_TRUE(gpsd.Problem().empty()) << gpsd.Problem();
//   ... start vtx with VTX_GPSD=gpsd.Address() ...
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "tests/support/temp_directory.h"

namespace vtx::test {

// The fix the log describes.
struct NmeaFix {
  double Latitude = 0;   // degrees, north positive
  double Longitude = 0;  // degrees, east positive
  double AltitudeM = 0;  // above mean sea level; given only with a 3D fix
  bool ThreeD = true;    // false: a 2D fix, with no altitude
  double Hdop = 0.9;     // gpsd's horizontal error estimate grows with it
  double GeoidSeparationM = 47.0;
};

// One second of a receiver's NMEA (GGA, GSA, RMC, each with its checksum
// and CRLF) reporting the fix; none: a receiver without one (GGA quality
// 0, GSA mode 1, RMC status V).
std::string NmeaLog(const std::optional<NmeaFix>& fix);

class GpsfakeSession {
 public:
  struct Options {
    std::optional<NmeaFix> Fix{};  // none: the log has no fix
    int Port = 0;                  // 0: a free loopback port
    double SentenceSeconds = 0.2;  // between the log's sentences
  };
  // Writes the log and starts gpsfake; Problem says when it did not come up.
  explicit GpsfakeSession(Options options);
  ~GpsfakeSession();
  GpsfakeSession(const GpsfakeSession&) = delete;
  GpsfakeSession& operator=(const GpsfakeSession&) = delete;

  // Starts it again (after Stop or Kill) on the same port; true once gpsd
  // listens, within 20 s.
  bool Start();
  // SIGTERM to the group, then SIGKILL after 5 s; returns once the port is
  // free again (bounded).
  void Stop();
  // SIGKILL to the group at once: gpsd gone as a machine that loses power.
  void Kill();

  int Port() const { return port_; }
  // The value for VTX_GPSD: "127.0.0.1:PORT".
  std::string Address() const;
  // What went wrong starting it (with gpsfake's output), empty when none.
  const std::string& Problem() const { return problem_; }
  // What gpsfake and its gpsd printed.
  std::string Output() const;

 private:
  void EndGroup(int firstSignal);

  TempDirectory dir_{TempDirectory::Enter::No};
  Options options_;
  int port_ = 0;
  pid_t pid_ = -1;  // gpsfake's, and its process group's
  std::string problem_;
};

}  // namespace vtx::test
