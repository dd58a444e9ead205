// A tone output that records instead of sounding: a WAV file (PCM, 16 bits,
// mono, 8000 samples a second) of square waves at the asked frequencies,
// each as long as it sounded. The time line is the program's own clock, the
// one the tone queue measures its tones by: a tone cut off by the next one
// or by a stop lasts in the file exactly as long as it lasted for the
// program, on the wall clock in a real run and on virtual time under the
// test host. Silences between tones are kept up to a second; a longer one
// (the hours of a sampling run between two alarms) is shortened to a second
// so that the file holds the sounds, not the waiting. The file starts with
// the first tone. Its header is brought up to date after every tone, so the
// file is a whole WAV at any moment; a write that fails ends the recording
// quietly (a recording is never worth an error in a sampling run).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace vtx {

class WavRecorder : public ToneOutput {
 public:
  static constexpr int kSampleRate = 8000;
  static constexpr double kLongestSilence = 1.0;  // seconds

  // Creates (or empties) the named regular file; nullptr with error set to
  // the system's error number when it cannot be written.
  static std::unique_ptr<WavRecorder> Create(const std::string& path, Clock& clock, int& error);
  // Writes the tone that sounds until now, as it ends with the program.
  ~WavRecorder() override;
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  void Start(int freq, double ticks) override;
  void Stop() override;

 private:
  WavRecorder(int fd, Clock& clock) : fd_(fd), clock_(clock) {}
  double Now();
  void EndPending(double now);
  void Append(int freq, std::uint64_t samples);
  void WriteHeader();

  int fd_;
  Clock& clock_;
  bool broken_ = false;
  bool anything_ = false;    // a tone has been written: later ones keep their gaps
  double writtenUntil_ = 0;  // program time where the file's last sound ended
  std::uint64_t samples_ = 0;
  // The tone that sounds now, if any.
  bool pending_ = false;
  int pendingFreq_ = 0;
  double pendingStart_ = 0;
  double pendingSeconds_ = 0;
};

}  // namespace vtx
