/*
 * Builds an outlet only where its setting is present, so a null pointer means that outlet is off;
 * Send checks each pointer, and all outlets report into the one shared problems_.
 */
#include "platform/live/linux_live_outlets.h"

namespace vtx {

LinuxLiveOutlets::LinuxLiveOutlets(const LiveSettings& settings) {
  if (!settings.StreamPath.empty()) stream_ = std::make_unique<LiveStream>(settings.StreamPath, problems_);
  if (settings.Mqtt) mqtt_ = std::make_unique<MqttClient>(*settings.Mqtt, problems_);
  if (!settings.AlarmCommand.empty()) command_ = std::make_unique<AlarmCommand>(settings.AlarmCommand, problems_);
}

std::vector<std::string> LinuxLiveOutlets::End() {
  // The destructors join or wait for their threads and add undelivered counts to problems_, so
  // Summary must come last.
  command_.reset();
  stream_.reset();
  mqtt_.reset();
  return problems_->Summary();
}

void LinuxLiveOutlets::Send(const LiveEvent& event) {
  if (stream_) stream_->Append(event);
  if (mqtt_) mqtt_->Publish(event);
  if (command_ && event.IsAlarm()) command_->Run(event);
}

std::vector<std::string> LinuxLiveOutlets::TakeProblems() { return problems_->Take(); }

}  // namespace vtx
