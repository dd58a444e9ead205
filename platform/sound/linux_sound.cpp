// The Linux sound outputs: the ALSA device and the console speaker, each
// driven by a tone thread, the pass-through to the terminal bell, silence,
// and the choice among them, made at the first tone.
#include "platform/sound/linux_sound.h"

#include <alsa/asoundlib.h>
#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vtx {

// Turns a sound setting into a tone output and drives the hardware behind it. OpenToneOutput picks
// the output; for the audio setting that is AudioToneOutput, whose first Start runs Choose on the
// caller's thread and keeps the result in out_. The sound device and the console speaker are
// ToneDevices wrapped in a ToneThread, so Play runs on that thread and learns of a newer request
// through its ToneCut, while the bell is called directly. ALSA is reached only through this table
// of pointers, which must be loaded before a device is opened and must outlive it.
struct AlsaFunctions {
  decltype(&::snd_lib_error_set_handler) ErrorSetHandler = nullptr;
  decltype(&::snd_pcm_open) Open = nullptr;
  decltype(&::snd_pcm_nonblock) Nonblock = nullptr;
  decltype(&::snd_pcm_set_params) SetParams = nullptr;
  decltype(&::snd_pcm_close) Close = nullptr;
  decltype(&::snd_pcm_prepare) Prepare = nullptr;
  decltype(&::snd_pcm_writei) Writei = nullptr;
  decltype(&::snd_pcm_recover) Recover = nullptr;
  decltype(&::snd_pcm_drop) Drop = nullptr;
  decltype(&::snd_pcm_drain) Drain = nullptr;
};

AlsaLibrary::AlsaLibrary(const std::string& soname)
    : LibraryFunctions(soname, [](Functions& t) -> std::vector<SharedLibrary::Symbol> {
        return {LibraryFunction("snd_lib_error_set_handler", t.ErrorSetHandler),
                LibraryFunction("snd_pcm_open", t.Open),
                LibraryFunction("snd_pcm_nonblock", t.Nonblock),
                LibraryFunction("snd_pcm_set_params", t.SetParams),
                LibraryFunction("snd_pcm_close", t.Close),
                LibraryFunction("snd_pcm_prepare", t.Prepare),
                LibraryFunction("snd_pcm_writei", t.Writei),
                LibraryFunction("snd_pcm_recover", t.Recover),
                LibraryFunction("snd_pcm_drop", t.Drop),
                LibraryFunction("snd_pcm_drain", t.Drain)};
      }) {}

AlsaLibrary::~AlsaLibrary() = default;

AlsaLibrary& AlsaLibrary::Program() {
  // Never destroyed: a thread still running at exit may yet call through
  // the table, as it could call the library itself.
  static AlsaLibrary* const library = new AlsaLibrary;
  return *library;
}

namespace {

// alsa-lib reports a missing card on stderr, which would write over the
// screen; a missing device is not an error here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Owns the open pcm and closes it on destruction, but only refers to the function table.
class AlsaDevice : public ToneDevice {
 public:
  static constexpr unsigned kRate = 48000;
  static constexpr unsigned kLatencyMicroseconds = 50000;
  static constexpr std::int16_t kAmplitude = 8000;

  AlsaDevice(const AlsaLibrary::Functions& alsa, snd_pcm_t* pcm) : alsa_(alsa), pcm_(pcm) {}
  ~AlsaDevice() override { alsa_.Close(pcm_); }

  void Play(int freq, double seconds, const ToneCut& cut) override {
    // The Drop or Drain that ended the previous tone left the pcm stopped, and it takes samples
    // again only once prepared.
    if (alsa_.Prepare(pcm_) < 0) return;
    // Rounded to the nearest sample: 0.055 s gives 2640, written as five chunks of 480 and a last
    // one of 240.
    const auto total = static_cast<std::uint64_t>(seconds * kRate + 0.5);
    std::vector<std::int16_t> chunk(kRate / 100);  // 10 ms between looks at the cut
    std::uint64_t done = 0;
    bool cutOff = false;
    while (done < total) {
      if (cut.Now()) {
        cutOff = true;
        break;
      }
      const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), total - done);
      // The sign flips every half period. At 440 Hz sample 54 gives 47520 / 48000 = 0, so +8000,
      // and sample 55 gives 48400 / 48000 = 1, so -8000. Counting from done + i rather than i
      // keeps the wave unbroken across chunks.
      for (std::uint64_t i = 0; i < n; ++i)
        chunk[i] = (2 * static_cast<std::uint64_t>(freq) * (done + i) / kRate) % 2 ? -kAmplitude : kAmplitude;
      snd_pcm_sframes_t written = alsa_.Writei(pcm_, chunk.data(), n);
      // After an underrun Recover prepares the pcm again and returns 0, so done stays put and the
      // same samples are made and written again. The final 1 keeps it from printing a message.
      if (written < 0) written = alsa_.Recover(pcm_, static_cast<int>(written), 1);
      if (written < 0) return;  // the device went away: silence, not an error
      done += static_cast<std::uint64_t>(written);
    }
    // Drop throws away what is still queued, so a cut is heard at once; Drain waits until the
    // queue has played, or the end of a finished tone would be lost.
    if (cutOff) alsa_.Drop(pcm_);
    else alsa_.Drain(pcm_);
  }

 private:
  const AlsaLibrary::Functions& alsa_;
  snd_pcm_t* pcm_;
};

class SpeakerDevice : public ToneDevice {
 public:
  explicit SpeakerDevice(int fd) : fd_(fd) {}
  void Play(int freq, double seconds, const ToneCut& cut) override {
    // KIOCSOUND takes a timer divisor, not a frequency: 440 Hz becomes 1193180 / 440 = 2711. freq
    // must not be zero; ToneThread::Run passes on positive values only.
    constexpr long kTimerHz = 1193180;  // the PC timer's input clock
    if (ioctl(fd_, KIOCSOUND, kTimerHz / freq) != 0) return;
    // Whether the time ran out or the tone was cut, the speaker must be switched off next, as it
    // would otherwise sound on.
    cut.WaitFor(seconds);
    ioctl(fd_, KIOCSOUND, 0);
  }

 private:
  // Borrowed: the descriptor is not closed here.
  int fd_;
};

// Lets out_ own an output while the bell itself stays the caller's; the bell must outlive this
// object.
class BellOutput : public ToneOutput {
 public:
  explicit BellOutput(ToneOutput& bell) : bell_(bell) {}
  void Start(int freq, double ticks) override { bell_.Start(freq, ticks); }
  void Stop() override { bell_.Stop(); }

 private:
  ToneOutput& bell_;
};

class SilentOutput : public ToneOutput {
 public:
  void Start(int, double) override {}
  void Stop() override {}
};

bool EndsWithWav(const std::string& s) {
  // A bare ".wav" has no file name and is refused; "a.WAV" passes, as case is ignored.
  if (s.size() <= 4) return false;
  std::string tail = s.substr(s.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".wav";
}

}  // namespace

// A null pointer counts as empty and gives the default, Audio. The words must match exactly, so
// "Bell" yields nullopt.
std::optional<SoundSetting> SoundSettingFrom(const char* value) {
  const std::string v = value ? value : "";
  SoundSetting s;
  if (v.empty() || v == "audio") return s;
  if (v == "bell") {
    s.Type = SoundSetting::Kind::Bell;
    return s;
  }
  if (v == "off") {
    s.Type = SoundSetting::Kind::Off;
    return s;
  }
  if (EndsWithWav(v)) {
    s.Type = SoundSetting::Kind::WavFile;
    s.Path = v;
    return s;
  }
  return std::nullopt;
}

std::unique_ptr<ToneDevice> OpenAlsaDevice(const std::string& name, AlsaLibrary& alsa, std::string* problem) {
  std::string why;
  std::unique_ptr<ToneDevice> device;
  if (!alsa.Load()) {
    why = alsa.Problem();
  } else {
    const AlsaLibrary::Functions& call = alsa.Call();
    // Set before Open, since a failing Open is what would print.
    call.ErrorSetHandler(QuietAlsa);
    snd_pcm_t* pcm = nullptr;
    // Opened non-blocking: a sound server that does not answer must not hold
    // the program up; the tone thread then writes blocking.
    if (call.Open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      why = "the sound device " + name + " does not open";
    } else if (call.Nonblock(pcm, 0) < 0 ||
               call.SetParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, AlsaDevice::kRate, 1,
                              AlsaDevice::kLatencyMicroseconds) < 0) {
      // No AlsaDevice owns the pcm yet, so it is closed here.
      call.Close(pcm);
      why = "the sound device " + name + " cannot play the tones";
    } else {
      device = std::make_unique<AlsaDevice>(call, pcm);
    }
  }
  // Written on success too, which clears an older reason.
  if (problem) *problem = why;
  return device;
}

bool IsVirtualConsole(int fd) {
  char type = 0;
  // Only the call's success matters: a pseudo-terminal, a pipe or a bad descriptor refuses the
  // request, and the keyboard type is ignored.
  return ioctl(fd, KDGKBTYPE, &type) == 0;
}

std::unique_ptr<ToneDevice> ConsoleSpeakerDevice(int fd) { return std::make_unique<SpeakerDevice>(fd); }

AudioToneOutput::AudioToneOutput(ToneOutput& bell, int consoleFd, std::string alsaName, AlsaLibrary& alsa)
    : bell_(bell), consoleFd_(consoleFd), alsaName_(std::move(alsaName)), alsa_(alsa) {}

// Each branch sets both path_ and out_, so Start can use out_ without a further check. problem_
// keeps the sound device's reason when a later choice is taken.
void AudioToneOutput::Choose() {
  if (auto device = OpenAlsaDevice(alsaName_, alsa_, &problem_)) {
    path_ = SoundPath::SoundDevice;
    out_ = std::make_unique<ToneThread>(std::move(device));
  } else if (IsVirtualConsole(consoleFd_)) {
    path_ = SoundPath::ConsoleSpeaker;
    out_ = std::make_unique<ToneThread>(ConsoleSpeakerDevice(consoleFd_));
  } else {
    path_ = SoundPath::Bell;
    out_ = std::make_unique<BellOutput>(bell_);
  }
}

void AudioToneOutput::Start(int freq, double ticks) {
  if (!out_) Choose();
  out_->Start(freq, ticks);
}

void AudioToneOutput::Stop() {
  if (out_) out_->Stop();
}

std::unique_ptr<ToneOutput> OpenToneOutput(const SoundSetting& setting, ToneOutput& bell, int consoleFd,
                                           const std::string& alsaName, AlsaLibrary& alsa) {
  switch (setting.Type) {
    case SoundSetting::Kind::Audio: return std::make_unique<AudioToneOutput>(bell, consoleFd, alsaName, alsa);
    case SoundSetting::Kind::Bell: return std::make_unique<BellOutput>(bell);
    case SoundSetting::Kind::Off:
    case SoundSetting::Kind::WavFile:  // recorded by the caller, never sounded here
      break;
  }
  // A silent object rather than nullptr, so the caller can call Start and Stop unconditionally.
  return std::make_unique<SilentOutput>();
}

}  // namespace vtx
