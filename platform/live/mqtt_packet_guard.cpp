/*
 * Cuts the broker's byte stream into whole MQTT packets and lets through only those within the
 * size limit and, for PUBLISH, on the one topic at QoS 0. Bytes gather in partial_ across calls,
 * and each pass of the loop judges the packet at its front. A refused packet is not removed, so
 * later calls refuse again, while packets that came before it are already in passed.
 */
#include "platform/live/mqtt_packet_guard.h"

namespace vtx {

BrokerPacketGuard::BrokerPacketGuard(std::size_t maxPacket, std::string topic)
    : maxPacket_(maxPacket), topic_(std::move(topic)) {}

std::string ShownText(const std::string& text, std::size_t width) {
  std::string shown;
  for (char c : text.substr(0, width)) shown += (c >= ' ' && c <= '~') ? c : '?';
  if (text.size() > width) shown += "...";
  return shown;
}

bool BrokerPacketGuard::Take(const char* data, std::size_t size, std::string& passed, std::string& why) {
  partial_.append(data, size);
  for (;;) {
    // The fixed header: the type byte and the remaining length, 1 to 4
    // bytes of 7 bits each.
    std::size_t length = 0, header = 1;
    bool complete = false;
    for (int shift = 0; header < partial_.size() && header <= 4; shift += 7) {
      const unsigned char b = static_cast<unsigned char>(partial_[header++]);
      // The low group comes first: bytes C1 02 give 65 + (2 << 7) = 321.
      length |= static_cast<std::size_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        complete = true;
        break;
      }
    }
    if (!complete) {
      // header reaches 5 only when all four length bytes had the continuation bit; with fewer
      // bytes the rest may still come.
      if (header > 4 && partial_.size() > 4) {
        why = "sent a packet whose length cannot be read";
        return false;
      }
      return true;
    }
    // Said as soon as the length is known, before any of it is kept.
    if (header + length > maxPacket_) {
      why = "sent a packet of " + std::to_string(header + length) + " bytes, over the " + std::to_string(maxPacket_) +
            " taken";
      return false;
    }
    // Nothing parsed is remembered; the next call reads the header again from partial_.
    if (partial_.size() < header + length) return true;
    const unsigned char type = static_cast<unsigned char>(partial_[0]);
    if ((type >> 4) == 3) {
      const int qos = (type >> 1) & 3;
      std::string topic;
      if (length >= 2) {
        const std::size_t n = static_cast<std::size_t>(static_cast<unsigned char>(partial_[header])) << 8 |
                              static_cast<unsigned char>(partial_[header + 1]);
        // The declared topic length is capped so that the topic cannot run into the packet behind
        // this one.
        topic = partial_.substr(header + 2, std::min(n, length - 2));
      }
      if (topic != topic_) {
        why = "sent a message on " + ShownText(topic) + ", not subscribed to";
        return false;
      }
      if (qos != 0) {
        why = "sent a message at QoS " + std::to_string(qos) + ", over the QoS 0 subscribed";
        return false;
      }
    }
    passed.append(partial_, 0, header + length);
    partial_.erase(0, header + length);
  }
}

}  // namespace vtx
