// Sound on Linux, chosen by VTX_SOUND: "audio" (also when unset or empty)
// plays the tones as square waves through the ALSA sound device (PipeWire
// and PulseAudio serve it too); where no sound device opens, the console
// speaker when the program runs on a Linux virtual console, else the
// terminal bell. "bell" is the terminal bell only, "off" is silence, and a
// name ending in ".wav" records the tones to that file instead of sounding
// them (platform/sound/wav_recorder.h). A missing or failing sound device is never
// an error: the tones then go to the next output in that order. alsa-lib
// itself is loaded, and the device opened, only when the first tone is to
// sound: a run that never beeps never maps it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/libraries/shared_library.h"
#include "platform/sound/tone_thread.h"

namespace vtx {

// alsa-lib's functions that the sound device calls, resolved from the
// library when it is first needed.
struct AlsaFunctions;

class AlsaLibrary : public LibraryFunctions<AlsaFunctions> {
 public:
  static constexpr const char* kSoname = "libasound.so.2";
  explicit AlsaLibrary(const std::string& soname = kSoname);
  ~AlsaLibrary();

  // The one the program uses.
  static AlsaLibrary& Program();
};

struct SoundSetting {
  enum class Kind { Audio, Bell, Off, WavFile };
  Kind Type = Kind::Audio;
  std::string Path;  // the WAV file
};

// What a VTX_SOUND value asks for; nullopt for a value it cannot be.
std::optional<SoundSetting> SoundSettingFrom(const char* value);

// The output of the sound device: square waves of freq hertz, 16-bit mono
// at 48000 samples a second, with about 50 ms held in the device, so that a
// cut tone stops within that. nullptr when alsa-lib does not load or the
// device does not open, with the reason in problem when given.
std::unique_ptr<ToneDevice> OpenAlsaDevice(const std::string& name, AlsaLibrary& alsa = AlsaLibrary::Program(),
                                           std::string* problem = nullptr);

// True when fd is a Linux virtual console (the console speaker answers it).
bool IsVirtualConsole(int fd);
// The console speaker, through the console fd (KIOCSOUND).
std::unique_ptr<ToneDevice> ConsoleSpeakerDevice(int fd);

// Which output the "audio" choice ended on (for the tests and the manual).
enum class SoundPath { SoundDevice, ConsoleSpeaker, Bell, Silent };

// The "audio" choice, made at the first tone: the sound device, else the
// console speaker, else the bell, and then kept for the run. Until then
// nothing is loaded or opened, and a stop has nothing to silence.
class AudioToneOutput : public ToneOutput {
 public:
  AudioToneOutput(ToneOutput& bell, int consoleFd, std::string alsaName, AlsaLibrary& alsa);
  void Start(int freq, double ticks) override;
  void Stop() override;

  // Where the tones go; nullopt before the first tone.
  std::optional<SoundPath> Path() const { return path_; }
  // Why the sound device was passed over; empty when it was not.
  const std::string& Problem() const { return problem_; }

 private:
  void Choose();

  ToneOutput& bell_;
  const int consoleFd_;
  const std::string alsaName_;
  AlsaLibrary& alsa_;
  std::optional<SoundPath> path_;
  std::string problem_;
  std::unique_ptr<ToneOutput> out_;
};

// The tone output for a setting other than a WAV file: bell is the
// terminal's bell, consoleFd the terminal's input (for the speaker),
// alsaName the ALSA device ("default" in the program).
std::unique_ptr<ToneOutput> OpenToneOutput(const SoundSetting& setting, ToneOutput& bell, int consoleFd,
                                           const std::string& alsaName, AlsaLibrary& alsa = AlsaLibrary::Program());

}  // namespace vtx
