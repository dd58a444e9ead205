// The broker's bytes, checked before the client library sees them. The
// library keeps whatever a broker sends: a packet is read into memory as
// long as it declares itself, and a QoS 2 PUBLISH is kept until its
// PUBREL, however many come. The outlet needs only small packets, and
// PUBLISH on the one topic it subscribed to, at QoS 0: anything else ends
// the connection before it costs memory.
#pragma once

#include <cstddef>
#include <string>

namespace vtx {

class BrokerPacketGuard {
 public:
  // maxPacket: the largest whole packet taken; topic: the one subscribed to
  // (at QoS 0).
  BrokerPacketGuard(std::size_t maxPacket, std::string topic);

  // Takes bytes from the broker and appends the whole packets that may go
  // on to passed; a packet still arriving waits here. False, with the
  // reason, once the broker has sent what the outlet does not take.
  bool Take(const char* data, std::size_t size, std::string& passed, std::string& why);

 private:
  const std::size_t maxPacket_;
  const std::string topic_;
  std::string partial_;
};

// A topic or a text from the wire as it may be shown: printable ASCII,
// others as '?', at most width characters.
std::string ShownText(const std::string& text, std::size_t width = 40);

}  // namespace vtx
