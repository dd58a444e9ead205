// Until gpsd is read, the receiver has no position.
#include "platform/gps/linux_gps.h"

namespace vtx {

namespace {

class NoGps : public GpsReceiver {
 public:
  std::optional<GpsPosition> Position() override { return std::nullopt; }
};

}  // namespace

std::optional<std::string> GpsdAddressProblem(const std::string& hostPort) {
  if (hostPort.find(':') == std::string::npos) return "VTX_GPSD is not HOST:PORT";
  return std::nullopt;
}

std::unique_ptr<GpsReceiver> MakeGpsdReceiver(const std::string&) { return std::make_unique<NoGps>(); }

}  // namespace vtx
