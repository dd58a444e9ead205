// The broker's side of the live data: the topics under the prefix, and the
// retained configuration messages by which Home Assistant finds a sensor
// of the readings (with their unit) and a binary sensor of the alarm.
#pragma once

#include <string>
#include <vector>

namespace vtx {

std::string ReadingTopic(const std::string& prefix);  // PREFIX/reading
std::string AlarmTopic(const std::string& prefix);    // PREFIX/alarm
std::string StatusTopic(const std::string& prefix);   // PREFIX/status: online, offline

struct MqttDiscovery {
  std::string Topic;
  std::string Payload;
};

// The two configuration messages, for a sensor whose readings are in unit.
// Their object ids come from the prefix, so two programs under two prefixes
// are two devices.
std::vector<MqttDiscovery> HomeAssistantDiscovery(const std::string& prefix, const std::string& unit);

}  // namespace vtx
