// Sound on Linux, chosen by VTX_SOUND: "audio" (also when unset or empty)
// plays the tones as square waves through the ALSA sound device (PipeWire
// and PulseAudio serve it too); where no sound device opens, the console
// speaker when the program runs on a Linux virtual console, else the
// terminal bell. "bell" is the terminal bell only, "off" is silence, and a
// name ending in ".wav" records the tones to that file instead of sounding
// them (platform/wav_recorder.h). A missing or failing sound device is never
// an error: the tones then go to the next output in that order.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/tone_thread.h"

namespace vtx {

struct SoundSetting {
  enum class Kind { Audio, Bell, Off, WavFile };
  Kind Type = Kind::Audio;
  std::string Path;  // the WAV file
};

// What a VTX_SOUND value asks for; nullopt for a value it cannot be.
std::optional<SoundSetting> SoundSettingFrom(const char* value);

// The output of the sound device: square waves of freq hertz, 16-bit mono
// at 48000 samples a second, with about 50 ms held in the device, so that a
// cut tone stops within that. nullptr when the device does not open.
std::unique_ptr<ToneDevice> OpenAlsaDevice(const std::string& name);

// True when fd is a Linux virtual console (the console speaker answers it).
bool IsVirtualConsole(int fd);
// The console speaker, through the console fd (KIOCSOUND).
std::unique_ptr<ToneDevice> ConsoleSpeakerDevice(int fd);

// Which output the "audio" choice ended on (for the tests and the manual).
enum class SoundPath { SoundDevice, ConsoleSpeaker, Bell, Silent };

// The tone output for a setting other than a WAV file: bell is the
// terminal's bell, consoleFd the terminal's input (for the speaker),
// alsaName the ALSA device ("default" in the program).
std::unique_ptr<ToneOutput> OpenToneOutput(const SoundSetting& setting, ToneOutput& bell, int consoleFd,
                                           const std::string& alsaName, SoundPath* chosen = nullptr);

}  // namespace vtx
