// gpsd through libgps, opened at its first use: the receiver survey mode
// asks for positions.
#pragma once

#include <memory>
#include <string>

#include "platform/gps/gps_receiver.h"

namespace vtx {

// The receiver of gpsd at VTX_GPSD ("HOST:PORT", default 127.0.0.1:2947).
std::unique_ptr<GpsReceiver> MakeGpsdReceiver(const std::string& hostPort);

}  // namespace vtx
