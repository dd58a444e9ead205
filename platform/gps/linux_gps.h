// gpsd through libgps, opened at its first use: the receiver survey mode
// asks for positions.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gps/gps_receiver.h"

namespace vtx {

// Where gpsd is asked when VTX_GPSD does not say.
inline constexpr const char* kDefaultGpsd = "127.0.0.1:2947";

// What is wrong with a VTX_GPSD value ("HOST:PORT"), for the start's
// message; none when it can be used.
std::optional<std::string> GpsdAddressProblem(const std::string& hostPort);

// The receiver of gpsd at hostPort (one GpsdAddressProblem accepts).
std::unique_ptr<GpsReceiver> MakeGpsdReceiver(const std::string& hostPort);

}  // namespace vtx
