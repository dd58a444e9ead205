/*
 * Turns a VTX_GPSD value into a receiver, or into the reason it cannot be used. Both functions
 * parse with ParseGpsdAddress, so the check and the construction agree on what is valid.
 * MakeGpsdReceiver never returns null: a bad value gives a receiver that has no position and
 * reports the parser's message as its problem.
 */
#include "platform/gps/linux_gps.h"

#include <variant>

#include "platform/gps/gpsd_address.h"
#include "platform/gps/gpsd_receiver.h"

namespace vtx {

namespace {

// An address the start should have refused: no position, and why.
class UnusableGps : public GpsReceiver {
 public:
  explicit UnusableGps(std::string problem) : problem_(std::move(problem)) {}
  std::optional<GpsPosition> Position() override { return std::nullopt; }
  std::string Problem() override { return problem_; }

 private:
  std::string problem_;
};

}  // namespace

std::optional<std::string> GpsdAddressProblem(const std::string& hostPort) {
  auto parsed = ParseGpsdAddress(hostPort);
  if (auto* problem = std::get_if<std::string>(&parsed)) return *problem;
  return std::nullopt;
}

std::unique_ptr<GpsReceiver> MakeGpsdReceiver(const std::string& hostPort) {
  auto parsed = ParseGpsdAddress(hostPort);
  if (auto* problem = std::get_if<std::string>(&parsed)) return std::make_unique<UnusableGps>(*problem);
  return std::make_unique<GpsdReceiver>(std::get<GpsdAddress>(std::move(parsed)), GpsdReceiver::Options{});
}

}  // namespace vtx
