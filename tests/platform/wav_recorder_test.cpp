// The WAV recording of the tones, measured with sox: scenario runs on the
// virtual host whose tones go both to the host's record and to the WAV
// file, so that what the program asked for and what the file holds can be
// set side by side; the beeps of the "No Response" box and the alarm tone of
// a sampling run cut off by F5.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

#include "operate/alarm_keys.h"
#include "operate/operate_menu.h"
#include "platform/sound/wav_recorder.h"
#include "tests/operate/auto_sample_support.h"
#include "tests/support/run_command.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using namespace test;

std::string Run(const std::string& command, int* status = nullptr) {
  const test::CommandResult r = test::RunCommand(command);
  if (status) *status = r.Status;
  return r.Output;
}

// A stretch of the recording: a tone or a silence.
struct Stretch {
  bool Sounding = false;
  long Samples = 0;
  long SignChanges = 0;
  long StartSample = 0;
  double Ticks(int rate) const { return Samples * kTicksPerSecond / rate; }
  // Half periods counted from the sign changes (a tone starts on a high half).
  double Hertz(int rate) const { return (SignChanges + 1) / 2.0 / (static_cast<double>(Samples) / rate); }
};

struct Measured {
  int Rate = 0;
  std::vector<Stretch> Stretches;
  std::vector<Stretch> Tones() const {
    std::vector<Stretch> t;
    for (const Stretch& s : Stretches)
      if (s.Sounding) t.push_back(s);
    return t;
  }
};

// The samples as sox decodes them, cut into tones and silences.
Measured MeasureWithSox(const std::string& path) {
  Measured m;
  int status = -1;
  const std::string rate = Run("sox --i -r '" + path + "'", &status);
  if (status != 0) {
    ADD_FAILURE() << "sox cannot read the recording (is the sox package installed?): " << rate;
    return m;
  }
  m.Rate = std::stoi(rate);
  std::istringstream dat(test::RunCommandStdout("sox '" + path + "' -t dat -").Output);
  std::string line;
  long index = 0;
  int lastSign = 0;
  while (std::getline(dat, line)) {
    if (line.empty() || line[0] == ';') continue;
    double t = 0, v = 0;
    std::istringstream(line) >> t >> v;
    const bool sounding = std::fabs(v) > 0.01;
    const int sign = v > 0 ? 1 : -1;
    if (m.Stretches.empty() || m.Stretches.back().Sounding != sounding) {
      m.Stretches.push_back({sounding, 0, 0, index});
      lastSign = sign;
    }
    Stretch& s = m.Stretches.back();
    if (sounding && sign != lastSign) ++s.SignChanges;
    lastSign = sign;
    ++s.Samples;
    ++index;
  }
  return m;
}

// sox's own measure of a stretch's frequency: the peak of its spectrum
// (stat -freq; bins of rate/4096 hertz, under 2 Hz here).
double SoxPeakFrequency(const std::string& path, const Stretch& s) {
  std::istringstream out(Run("sox '" + path + "' -n trim " + std::to_string(s.StartSample) + "s " +
                             std::to_string(s.Samples) + "s stat -freq"));
  double best = -1, bestMagnitude = -1;
  for (std::string line; std::getline(out, line);) {
    if (line.find(':') != std::string::npos) continue;  // the summary after the spectrum
    double f = 0, magnitude = 0;
    if (std::istringstream(line) >> f >> magnitude && magnitude > bestMagnitude) {
      best = f;
      bestMagnitude = magnitude;
    }
  }
  return best;
}

// A world whose tones go to the host's record and to tones.wav alike.
struct RecordingWorld {
  struct BothOutputs : ToneOutput {
    ToneOutput* Record = nullptr;
    ToneOutput* Recorder = nullptr;
    void Start(int freq, double ticks) override {
      if (Record) Record->Start(freq, ticks);
      if (Recorder) Recorder->Start(freq, ticks);
    }
    void Stop() override {
      if (Record) Record->Stop();
      if (Recorder) Recorder->Stop();
    }
  };

  RecordingWorld() {
    int error = 0;
    recorder = WavRecorder::Create("tones.wav", w.host, error);
    EXPECT_EQ(error, 0);
    both.Record = &w.host;
    both.Recorder = recorder.get();
  }
  // Ends the recording as the end of the program would.
  void Finish() {
    both.Recorder = nullptr;
    recorder.reset();
  }

  BothOutputs both;
  World w{nullptr, &both};
  std::unique_ptr<WavRecorder> recorder;
};

constexpr double kTickSamples = WavRecorder::kSampleRate / kTicksPerSecond;

class WavRecording : public ScenarioTest {};

TEST_F(WavRecording, TheBeepsOfANoResponseBoxAreTwo500HzTonesOfTwoTicksOneTickApart) {
  RecordingWorld r;
  r.w.instrument.SetPlugged(false);
  r.w.host.Type("x", 5);  // the key comes well after the beeps
  TakeOneSample(r.w.ctx);
  r.Finish();

  // What the program asked for: two tones of 500 Hz, 2 ticks, 3 ticks apart.
  const auto& asked = r.w.host.Tones();
  ASSERT_EQ(asked.size(), 2u);
  for (const ToneRecord& t : asked) {
    EXPECT_EQ(t.Freq, 500);
    EXPECT_DOUBLE_EQ(t.Ticks, 2);
  }
  EXPECT_NEAR(asked[1].Start - asked[0].Start, 3 / kTicksPerSecond, 1e-5);

  const Measured m = MeasureWithSox("tones.wav");
  ASSERT_EQ(m.Rate, WavRecorder::kSampleRate);
  ASSERT_EQ(m.Stretches.size(), 3u) << "tone, pause, tone";
  for (int i : {0, 2}) {
    SCOPED_TRACE("tone " + std::to_string(i / 2 + 1));
    EXPECT_TRUE(m.Stretches[i].Sounding);
    EXPECT_NEAR(m.Stretches[i].Ticks(m.Rate), 2, 1 / kTickSamples);
    EXPECT_NEAR(m.Stretches[i].Hertz(m.Rate), 500, 5);
    EXPECT_NEAR(SoxPeakFrequency("tones.wav", m.Stretches[i]), 500, 4);
  }
  EXPECT_FALSE(m.Stretches[1].Sounding);
  EXPECT_NEAR(m.Stretches[1].Ticks(m.Rate), 1, 1 / kTickSamples);
}

// A sampling run at level .05, one-minute readings: the first (.062) starts
// the alarm tone for a whole interval; F5, 25 s later, cuts it there and at
// once; the second (.040) ends the alarm with nothing left to silence.
TEST_F(WavRecording, TheAlarmToneIs1500HzAndEndsAtF5) {
  RecordingWorld r;
  World& w = r.w;
  PrepareGraphics(w);
  AttachAlarmKeys(w.ctx);
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings({".062", ".040"});
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Name = "run", .Interval = "1", .Summary = "0", .Period = "hour", .Alarm = ".05"});
  const double f5At = 40;
  w.host.PressAtElapsed(f5At, Key::Extended(scan::F5));
  w.host.PressAtElapsed(10 + 60 + 40, Key::Ascii(ascii::Esc));
  w.host.PressEsc(10);
  AutoSampleRun(w.ctx);
  r.Finish();

  // Asked: the alarm tone for the whole minute (1092 ticks), cut by F5
  // at the moment of the key, not after the tone.
  std::vector<ToneRecord> asked;
  for (const ToneRecord& t : w.host.Tones())
    if (t.Freq == 1500 || t.Freq == 0) asked.push_back(t);
  ASSERT_GE(asked.size(), 2u);
  const ToneRecord alarm = asked[0];
  EXPECT_EQ(alarm.Freq, 1500);
  EXPECT_DOUBLE_EQ(alarm.Ticks, 1092);
  EXPECT_EQ(asked[1].Freq, 0);
  EXPECT_DOUBLE_EQ(asked[1].Start, f5At) << "F5 waited on the sounding tone";
  const double soundedTicks = (f5At - alarm.Start) * kTicksPerSecond;
  ASSERT_GT(soundedTicks, 100);
  ASSERT_LT(soundedTicks, 1092);

  const Measured m = MeasureWithSox("tones.wav");
  const auto tones = m.Tones();
  ASSERT_EQ(tones.size(), 3u) << "the alarm tone, then the two beeps of ESC halting the run";
  EXPECT_NEAR(tones[0].Ticks(m.Rate), soundedTicks, 1 / kTickSamples);
  EXPECT_NEAR(tones[0].Hertz(m.Rate), 1500, 15);
  EXPECT_NEAR(SoxPeakFrequency("tones.wav", tones[0]), 1500, 4);
  // The silence after F5 is longer than a second: shortened to one.
  EXPECT_NEAR(m.Stretches[1].Samples, WavRecorder::kSampleRate * WavRecorder::kLongestSilence, 1);
  for (int i : {1, 2}) {
    EXPECT_NEAR(tones[i].Ticks(m.Rate), 2, 1 / kTickSamples);
    EXPECT_NEAR(SoxPeakFrequency("tones.wav", tones[i]), 500, 4);
  }
}

// The time line on the clock alone: a tone lasts as long as it sounded
// (whole, cut by a stop, or cut by the end of the program), a silence as
// long as it was, up to a second.
TEST_F(WavRecording, ATonesLengthIsWhatItSoundedAndLongSilencesAreShortened) {
  VirtualHost host;
  int error = 0;
  auto rec = WavRecorder::Create("t.wav", host, error);
  ASSERT_TRUE(rec);
  rec->Start(1000, 18.2);  // a second, sounded whole
  host.AdvanceBy(3600);    // an hour of quiet
  rec->Start(2000, 91);    // five seconds, stopped after two
  host.AdvanceBy(2);
  rec->Stop();
  host.AdvanceBy(0.5);
  rec->Start(1000, 9.1);  // half a second; the program ends after a quarter
  host.AdvanceBy(0.25);
  rec.reset();

  const Measured m = MeasureWithSox("t.wav");
  struct Expected {
    bool Sounding;
    double Seconds;
    double Hertz;
  };
  const std::vector<Expected> expected = {
      {true, 1.0, 1000}, {false, 1.0, 0}, {true, 2.0, 2000}, {false, 0.5, 0}, {true, 0.25, 1000}};
  ASSERT_EQ(m.Stretches.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("stretch " + std::to_string(i + 1));
    EXPECT_EQ(m.Stretches[i].Sounding, expected[i].Sounding);
    EXPECT_NEAR(m.Stretches[i].Samples, expected[i].Seconds * m.Rate, 1);
    if (expected[i].Sounding) {
      EXPECT_NEAR(m.Stretches[i].Hertz(m.Rate), expected[i].Hertz, expected[i].Hertz / 100);
    }
  }
}

TEST_F(WavRecording, OnlyARegularFileIsWritten) {
  VirtualHost host;
  ASSERT_EQ(mkdir("folder.wav", 0755), 0);
  ASSERT_EQ(mkfifo("fifo.wav", 0644), 0);
  for (const char* name : {"folder.wav", "fifo.wav", "no-such-folder/t.wav"}) {
    SCOPED_TRACE(name);
    int error = 0;
    EXPECT_FALSE(WavRecorder::Create(name, host, error));  // and does not wait for a FIFO's reader
    EXPECT_NE(error, 0);
  }
}

}  // namespace
}  // namespace vtx
