// The sound outputs: what VTX_SOUND may say, the tone thread that keeps
// the event pump from ever waiting on the device, the ALSA output's square
// waves (through alsa-lib's file plugin, which needs no sound card), and the
// way down to the bell when no device opens.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include "platform/sound/linux_sound.h"
#include "platform/sound/tone_thread.h"
#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using test::TempDirectory;

struct SettingCase {
  const char* Name;
  const char* Value;  // nullptr: unset
  bool Valid;
  SoundSetting::Kind Kind;
  const char* Path;
};
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.Name; }

class SoundSettingValues : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SoundSettingValues, AreReadAsTheManualSays) {
  const SettingCase& c = GetParam();
  const auto s = SoundSettingFrom(c.Value);
  ASSERT_EQ(s.has_value(), c.Valid);
  if (!c.Valid) return;
  EXPECT_EQ(s->Type, c.Kind);
  EXPECT_EQ(s->Path, c.Path);
}

using K = SoundSetting::Kind;
INSTANTIATE_TEST_SUITE_P(
    All, SoundSettingValues,
    ::testing::Values(SettingCase{"Unset", nullptr, true, K::Audio, ""}, SettingCase{"Empty", "", true, K::Audio, ""},
                      SettingCase{"Audio", "audio", true, K::Audio, ""}, SettingCase{"Bell", "bell", true, K::Bell, ""},
                      SettingCase{"Off", "off", true, K::Off, ""},
                      SettingCase{"WavFile", "alarm.wav", true, K::WavFile, "alarm.wav"},
                      SettingCase{"WavInAFolderUpperCase", "/tmp/x/TONES.WAV", true, K::WavFile, "/tmp/x/TONES.WAV"},
                      SettingCase{"OnlyTheSuffix", ".wav", false, K::Audio, ""},
                      SettingCase{"Typo", "of", false, K::Audio, ""},
                      SettingCase{"CapitalisedWord", "Off", false, K::Audio, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A device that plays until the test lets it go, and keeps what it played.
class HeldDevice : public ToneDevice {
 public:
  void Play(int freq, double seconds, const ToneCut& cut) override {
    std::unique_lock<std::mutex> lock(m_);
    played_.push_back(freq);
    playing_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return released_; });
    playing_ = false;
    wasCut_.push_back(cut.Now());
  }
  void WaitUntilPlaying() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return playing_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }
  std::vector<int> Played() {
    std::lock_guard<std::mutex> lock(m_);
    return played_;
  }
  std::vector<bool> WasCut() {
    std::lock_guard<std::mutex> lock(m_);
    return wasCut_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool playing_ = false, released_ = false;
  std::vector<int> played_;
  std::vector<bool> wasCut_;
};

TEST(ToneThread, StartAndStopReturnWhileTheDeviceIsBusyAndTheNewestRequestWins) {
  auto owned = std::make_unique<HeldDevice>();
  HeldDevice& device = *owned;
  ToneThread tones(std::move(owned));
  tones.Start(1500, 65520);  // an hour's alarm tone
  device.WaitUntilPlaying();
  // The pump's side: none of these may wait for the device. The guard only
  // keeps a fault from hanging the test.
  auto pump = std::async(std::launch::async, [&] {
    tones.Start(500, 2);
    tones.Start(700, 2);
    tones.Stop();
  });
  const bool returned = pump.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  device.Release();
  pump.wait();
  ASSERT_TRUE(returned) << "a tone request waited on the sounding device";
  tones.WaitUntilQuiet();
  // The tones asked for while the alarm tone sounded were cut by the stop
  // before they could start; the alarm tone itself was told to end.
  EXPECT_EQ(device.Played(), std::vector<int>{1500});
  EXPECT_EQ(device.WasCut(), std::vector<bool>{true});

  tones.Start(500, 2);
  tones.WaitUntilQuiet();
  EXPECT_EQ(device.Played(), (std::vector<int>{1500, 500}));
  EXPECT_EQ(device.WasCut(), (std::vector<bool>{true, false}));
}

// The samples alsa-lib's file plugin wrote: 16-bit mono at the device's rate.
std::vector<std::int16_t> RawSamples(const std::string& path) {
  const std::string bytes = test::ReadFileBytes(path);
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                       static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  return out;
}

TEST(AlsaOutput, PlaysASquareWaveOfTheAskedFrequencyAndLength) {
  TempDirectory dir;
  const std::string raw = dir.PathOf("out.raw");
  auto device = OpenAlsaDevice("file:'" + raw + "',raw");
  ASSERT_TRUE(device) << "alsa-lib's file plugin did not open";
  {
    ToneThread tones(std::move(device));
    tones.Start(500, 4);  // 4 ticks: 10549 samples at 48000 a second
    tones.WaitUntilQuiet();
  }
  const auto samples = RawSamples(raw);
  const double expected = 4 / kTicksPerSecond * 48000;
  ASSERT_NEAR(static_cast<double>(samples.size()), expected, 1);
  // 500 Hz at 48000: 48 samples high, 48 low, high first.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool high = (i / 48) % 2 == 0;
    ASSERT_EQ(samples[i] > 0, high) << "sample " << i;
    ASSERT_NE(samples[i], 0) << "sample " << i;
  }
}

TEST(AlsaOutput, OpensTheLibraryOnceForEveryDeviceOfTheRun) {
  TempDirectory dir;
  AlsaLibrary alsa;
  EXPECT_EQ(alsa.Opens(), 0);
  auto first = OpenAlsaDevice("file:'" + dir.PathOf("1.raw") + "',raw", alsa);
  auto second = OpenAlsaDevice("file:'" + dir.PathOf("2.raw") + "',raw", alsa);
  ASSERT_TRUE(first && second) << alsa.Problem();
  EXPECT_EQ(alsa.Opens(), 1);
}

// The audio choice over an ALSA device that is missing, or whose library is.
struct MissingCase {
  const char* Name;
  const char* Library;
  const char* Device;
  const char* Problem;  // what the reason says
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.Name; }

class WithoutASoundDevice : public ::testing::TestWithParam<MissingCase> {};

TEST_P(WithoutASoundDevice, TheTonesGoToTheBellAndNothingFails) {
  const MissingCase& c = GetParam();
  AlsaLibrary alsa(c.Library);
  // A pipe is no virtual console: after the missing device, the bell.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(IsVirtualConsole(fds[0]));
  test::VirtualHost bell;
  auto out = OpenToneOutput(SoundSetting{}, bell, fds[0], c.Device, alsa);
  auto* audio = dynamic_cast<AudioToneOutput*>(out.get());
  ASSERT_NE(audio, nullptr);
  // Nothing is loaded or opened before a tone is to sound; a stop then has
  // nothing to silence.
  out->Stop();
  EXPECT_EQ(alsa.Opens(), 0);
  EXPECT_FALSE(audio->Path());
  out->Start(500, 2);
  out->Stop();
  out->Start(700, 2);
  EXPECT_EQ(alsa.Opens(), 1);
  EXPECT_EQ(audio->Path(), SoundPath::Bell);
  EXPECT_NE(audio->Problem().find(c.Problem), std::string::npos) << audio->Problem();
  ASSERT_EQ(bell.Tones().size(), 3u);
  EXPECT_EQ(bell.Tones()[0].Freq, 500);
  EXPECT_EQ(bell.Tones()[2].Freq, 700);
  close(fds[0]);
  close(fds[1]);
}

INSTANTIATE_TEST_SUITE_P(All, WithoutASoundDevice,
                         ::testing::Values(MissingCase{"NoDevice", AlsaLibrary::kSoname, "no_such_sound_device",
                                                       "the sound device no_such_sound_device does not open"},
                                           MissingCase{"NoLibrary", "libasound-missing.so.2", "default",
                                                       "libasound-missing.so.2 cannot be loaded"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AlsaOutput, TheBellOffAndARecordingNeverLoadTheLibrary) {
  struct Case {
    SoundSetting::Kind Kind;
    std::size_t BellTones;
  };
  for (const Case c :
       {Case{SoundSetting::Kind::Bell, 1}, Case{SoundSetting::Kind::Off, 0}, Case{SoundSetting::Kind::WavFile, 0}}) {
    AlsaLibrary alsa;
    test::VirtualHost bell;
    auto out = OpenToneOutput(SoundSetting{c.Kind, "x.wav"}, bell, -1, "null", alsa);
    out->Start(500, 2);
    EXPECT_EQ(bell.Tones().size(), c.BellTones) << static_cast<int>(c.Kind);
    EXPECT_EQ(alsa.Opens(), 0) << static_cast<int>(c.Kind);
  }
}

}  // namespace
}  // namespace vtx
