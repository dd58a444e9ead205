// VTX_GPSD's value, "HOST:PORT", taken apart: a host name, an IPv4
// address, or an IPv6 address in brackets ("[::1]:2947"), and a port from
// 1 to 65535.
#pragma once

#include <string>
#include <variant>

namespace vtx {

struct GpsdAddress {
  std::string Host;  // as gpsd's library takes it: an IPv6 address without its brackets
  std::string Port;  // digits, 1-65535
  bool operator==(const GpsdAddress&) const = default;
};

// The address, or the message that says what is wrong with the value,
// naming VTX_GPSD.
std::variant<GpsdAddress, std::string> ParseGpsdAddress(const std::string& hostPort);

}  // namespace vtx
