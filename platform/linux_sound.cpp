// The Linux sound outputs: the ALSA device and the console speaker, each
// driven by a tone thread, the pass-through to the terminal bell, silence,
// and the choice among them.
#include "platform/linux_sound.h"

#include <alsa/asoundlib.h>
#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vtx {

namespace {

// alsa-lib reports a missing card on stderr, which would write over the
// screen; a missing device is not an error here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaDevice : public ToneDevice {
 public:
  static constexpr unsigned kRate = 48000;
  static constexpr unsigned kLatencyMicroseconds = 50000;
  // About a quarter of the 16-bit full scale of 32767.
  static constexpr std::int16_t kAmplitude = 8000;

  explicit AlsaDevice(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaDevice() override { snd_pcm_close(pcm_); }

  void Play(int freq, double seconds, const ToneCut& cut) override {
    if (snd_pcm_prepare(pcm_) < 0) return;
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
      for (std::uint64_t i = 0; i < n; ++i)
        chunk[i] = (2 * static_cast<std::uint64_t>(freq) * (done + i) / kRate) % 2 ? -kAmplitude : kAmplitude;
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, chunk.data(), n);
      if (written < 0) written = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
      if (written < 0) return;  // the device went away: silence, not an error
      done += static_cast<std::uint64_t>(written);
    }
    if (cutOff)
      snd_pcm_drop(pcm_);
    else
      snd_pcm_drain(pcm_);
  }

 private:
  snd_pcm_t* pcm_;
};

// Borrows the console descriptor and never closes it.
class SpeakerDevice : public ToneDevice {
 public:
  explicit SpeakerDevice(int fd) : fd_(fd) {}
  void Play(int freq, double seconds, const ToneCut& cut) override {
    constexpr long kTimerHz = 1193180;  // the PC timer's input clock
    // The ioctl takes a timer divisor, not a frequency: 1000 Hz becomes 1193.
    if (ioctl(fd_, KIOCSOUND, kTimerHz / freq) != 0) return;
    // The ioctl above returns at once and the speaker sounds on by itself; this wait gives the
    // tone its length, and the zero below ends it.
    cut.WaitFor(seconds);
    ioctl(fd_, KIOCSOUND, 0);
  }

 private:
  int fd_;
};

// Lets a bell owned elsewhere be handed out as an owned ToneOutput: destroying the wrapper leaves
// the bell alone.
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
  // A bare ".wav" has no name before the ending and is refused; "a.WAV" passes.
  if (s.size() <= 4) return false;
  std::string tail = s.substr(s.size() - 4);
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the
  // unsigned cast.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".wav";
}

}  // namespace

// The keywords match in lower case only, so "Bell" yields nullopt, while the ".wav" ending matches
// in either case and the path keeps its spelling.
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

std::unique_ptr<ToneDevice> OpenAlsaDevice(const std::string& name) {
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  // Opened non-blocking: a sound server that does not answer must not hold
  // the start-up up; the tone thread then writes blocking.
  if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, AlsaDevice::kRate, 1,
                         AlsaDevice::kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaDevice>(pcm);
}

// Only the console driver is expected to answer this request; the keyboard type it returns is
// ignored.
bool IsVirtualConsole(int fd) {
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0;
}

std::unique_ptr<ToneDevice> ConsoleSpeakerDevice(int fd) { return std::make_unique<SpeakerDevice>(fd); }

std::unique_ptr<ToneOutput> OpenToneOutput(const SoundSetting& setting, ToneOutput& bell, int consoleFd,
                                           const std::string& alsaName, SoundPath* chosen) {
  SoundPath path = SoundPath::Silent;
  std::unique_ptr<ToneOutput> out;
  switch (setting.Type) {
    case SoundSetting::Kind::Audio:
      if (auto device = OpenAlsaDevice(alsaName)) {
        path = SoundPath::SoundDevice;
        out = std::make_unique<ToneThread>(std::move(device));
      } else if (IsVirtualConsole(consoleFd)) {
        path = SoundPath::ConsoleSpeaker;
        out = std::make_unique<ToneThread>(ConsoleSpeakerDevice(consoleFd));
      } else {
        path = SoundPath::Bell;
        out = std::make_unique<BellOutput>(bell);
      }
      break;
    case SoundSetting::Kind::Bell:
      path = SoundPath::Bell;
      out = std::make_unique<BellOutput>(bell);
      break;
    case SoundSetting::Kind::Off:
    case SoundSetting::Kind::WavFile:  // recorded by the caller, never sounded here
      out = std::make_unique<SilentOutput>();
      break;
  }
  if (chosen) *chosen = path;
  return out;
}

}  // namespace vtx
