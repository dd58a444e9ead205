// What the live-data variables ask for, read once at start-up: VTX_STREAM
// (a file or FIFO for JSON lines), VTX_MQTT with VTX_MQTT_CA,
// VTX_MQTT_PASSWORD_FILE and VTX_MQTT_DISCOVERY, and VTX_ALARM_COMMAND. A
// setting that cannot work is refused before the screen is taken, with the
// reason, so that an unattended run is never started on an outlet that
// silently does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vtx {

struct MqttSettings {
  bool Tls = false;  // mqtts://
  std::string User;  // empty: none
  std::string Host;  // a name or an address; IPv6 without its brackets
  int Port = 1883;
  std::string Prefix;      // the topics' first levels, no slash at either end
  std::string Password;    // from the password file; empty: none
  std::string CaFile;      // empty: the system's CA store
  bool Discovery = false;  // Home Assistant's discovery messages
  std::string Instance;    // this program in the status; empty: HOST:PID
};

struct LiveSettings {
  std::string StreamPath;  // empty: no stream
  std::optional<MqttSettings> Mqtt;
  std::string AlarmCommand;  // empty: no command
  bool Any() const { return !StreamPath.empty() || Mqtt || !AlarmCommand.empty(); }
};

// mqtt[s]://[USER@]HOST[:PORT]/PREFIX; nullopt with the reason in problem.
std::optional<MqttSettings> ParseMqttUrl(std::string_view url, std::string& problem);

// The settings the variables make (getenv: a variable's value, nullptr
// when unset); nullopt with the reason in problem when one is wrong.
std::optional<LiveSettings> LiveSettingsFrom(const std::function<const char*(const char*)>& getenv,
                                             std::string& problem);
std::optional<LiveSettings> LiveSettingsFromEnvironment(std::string& problem);

}  // namespace vtx
