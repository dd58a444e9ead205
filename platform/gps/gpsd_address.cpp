/*
 * Takes a HOST:PORT value apart and checks it, giving back either a GpsdAddress or a message that
 * quotes the value. The text is first split into host and port, by the closing bracket or else by
 * the last colon. The form of the host then picks its check: inet_pton for bracketed text and for
 * digits and dots, the label rules for other hosts. Nothing is looked up on the network, so an
 * accepted name may still fail to resolve.
 */
#include "platform/gps/gpsd_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>

namespace vtx {

namespace {

constexpr const char* kForm = " (HOST:PORT, e.g. 127.0.0.1:2947 or [::1]:2947)";

// The value as the message quotes it: what cannot be printed is shown as '?'.
std::string Quoted(const std::string& value) {
  std::string shown = "\"";
  // The cast matters: isprint is undefined for a negative char, which a byte above 127 can be.
  for (const char c : value.substr(0, 60)) shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  return shown + (value.size() > 60 ? "...\"" : "\"");
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Decides that a host is judged as IPv4: "1.2.3" would pass as a host name, but goes to inet_pton
// and is refused.
bool DigitsAndDots(const std::string& s) {
  for (const char c : s)
    if (c != '.' && !std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A host name by RFC 1123: labels of letters, digits and hyphens, 1-63
// long, neither starting nor ending with a hyphen; 253 characters at most.
bool IsHostName(std::string host) {
  // A single trailing dot (a fully qualified name) is allowed.
  if (host.size() > 1 && host.back() == '.') host.pop_back();
  // A lone "." keeps its dot above and falls at the empty label below.
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = host.find('.', start);
    if (end == std::string::npos) end = host.size();
    const std::string label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    // The last label ends at the end of the text: "gps.local" gives "gps" (0 to 3), then "local"
    // (4 to 9).
    if (end == host.size()) return true;
    start = end + 1;
  }
}

}  // namespace

std::variant<GpsdAddress, std::string> ParseGpsdAddress(const std::string& hostPort) {
  const std::string named = "VTX_GPSD " + Quoted(hostPort);
  if (hostPort.empty()) return std::string("VTX_GPSD is empty: give gpsd's address") + kForm;
  std::string host, port;
  bool bracketed = false;
  if (hostPort.front() == '[') {
    const std::size_t close = hostPort.find(']');
    if (close == std::string::npos) return named + ": the IPv6 address has no closing ]" + kForm;
    // The length is tested first, so the index stays inside the text. In "[::1]:2947" close is 4,
    // the host is the 3 characters from 1 and the port starts at 6.
    if (close + 1 >= hostPort.size() || hostPort[close + 1] != ':') return named + ": no :PORT after the ]" + kForm;
    host = hostPort.substr(1, close - 1);
    port = hostPort.substr(close + 2);
    bracketed = true;
  } else {
    // The last colon is taken so that an unbracketed "::1:2947" leaves "::1" as host, which the
    // colon test below refuses.
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos) return named + " has no :PORT" + kForm;
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
    if (host.find(':') != std::string::npos) return named + ": an IPv6 address goes in brackets" + kForm;
  }
  if (host.empty()) return named + " names no host" + kForm;
  if (bracketed) {
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) != 1) return named + ": " + Quoted(host) + " is no IPv6 address";
  } else if (DigitsAndDots(host)) {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) != 1) return named + ": " + Quoted(host) + " is no IPv4 address";
  } else if (!IsHostName(host)) {
    return named + ": " + Quoted(host) + " is no host name";
  }
  // The order keeps stoi from throwing: only digits, at least one and at most five, reach it, so
  // 99999 is the largest value it converts.
  if (!AllDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)
    return named + ": the port must be a number from 1 to 65535";
  return GpsdAddress{host, port};
}

}  // namespace vtx
