// The live outlets on Linux: the stream, the MQTT client and the alarm
// command that the settings ask for, each with a thread of its own, and
// the one box their failures are collected in.
#pragma once

#include <memory>

#include "platform/live/alarm_command.h"
#include "platform/live/live_outlets.h"
#include "platform/live/live_settings.h"
#include "platform/live/live_stream.h"
#include "platform/live/mqtt_client.h"

namespace vtx {

class LinuxLiveOutlets : public LiveOutlets {
 public:
  explicit LinuxLiveOutlets(const LiveSettings& settings);
  ~LinuxLiveOutlets() override { End(); }

  // Ends each outlet, which finishes what it holds within its own bound
  // (the alarm command's runs, the stream's held lines, the broker's held
  // messages and "offline"); every problem of the run, whole, and what each
  // outlet never delivered, for standard error.
  std::vector<std::string> End();

  void Send(const LiveEvent& event) override;
  std::vector<std::string> TakeProblems() override;

 private:
  std::shared_ptr<OutletProblems> problems_ = std::make_shared<OutletProblems>();
  std::unique_ptr<LiveStream> stream_;
  std::unique_ptr<MqttClient> mqtt_;
  std::unique_ptr<AlarmCommand> command_;
};

}  // namespace vtx
