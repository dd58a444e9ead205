// The WAV recorder: a 44-byte header, then the samples appended tone by
// tone; a tone is written once it is known how long it sounded (at the next
// tone, a stop, or the end of the program).
#include "platform/sound/wav_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "util/date_codec.h"

namespace vtx {

namespace {

constexpr std::int16_t kAmplitude = 8000;
constexpr std::uint64_t kHeaderBytes = 44;
// A WAV counts its bytes in 32 bits: the recording stops short of that.
constexpr std::uint64_t kMostSamples = (0xFFFFFFFFull - kHeaderBytes) / 2;

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const char* text) { out.insert(out.end(), text, text + 4); }

bool WriteAll(int fd, const void* data, std::size_t size, off_t at) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

}  // namespace

std::unique_ptr<WavRecorder> WavRecorder::Create(const std::string& path, Clock& clock, int& error) {
  // Non-blocking, so that a FIFO or a device under the name cannot hold the
  // program up; only a regular file is taken.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return nullptr;
  }
  if (ftruncate(fd, 0) != 0) {
    error = errno;
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::unique_ptr<WavRecorder> recorder(new WavRecorder(fd, clock));
  recorder->WriteHeader();
  if (recorder->broken_) {
    error = errno ? errno : EIO;
    return nullptr;
  }
  error = 0;
  return recorder;
}

WavRecorder::~WavRecorder() {
  EndPending(Now());
  close(fd_);
}

double WavRecorder::Now() {
  const LocalTime t = clock_.Now();
  return DaysFromCivil(t.Year, t.Month, t.Day) * 86400.0 + t.SecondsSinceMidnight();
}

void WavRecorder::Start(int freq, double ticks) {
  const double now = Now();
  EndPending(now);
  if (ticks <= 0) return;
  if (anything_) {
    // The silence since the last sound, as long as it was, up to a second.
    const double gap = std::min(std::max(now - writtenUntil_, 0.0), kLongestSilence);
    Append(0, static_cast<std::uint64_t>(std::llround(gap * kSampleRate)));
  }
  pending_ = true;
  pendingFreq_ = freq;
  pendingStart_ = now;
  pendingSeconds_ = ticks / kTicksPerSecond;
}

void WavRecorder::Stop() { EndPending(Now()); }

void WavRecorder::EndPending(double now) {
  if (!pending_) return;
  pending_ = false;
  const double sounded = std::min(std::max(now - pendingStart_, 0.0), pendingSeconds_);
  Append(pendingFreq_, static_cast<std::uint64_t>(std::llround(sounded * kSampleRate)));
  anything_ = true;
  writtenUntil_ = pendingStart_ + sounded;
  WriteHeader();
}

void WavRecorder::Append(int freq, std::uint64_t samples) {
  if (broken_) return;
  samples = std::min(samples, kMostSamples - samples_);
  std::vector<std::uint8_t> chunk;
  std::uint64_t done = 0;
  while (done < samples) {
    const std::uint64_t n = std::min<std::uint64_t>(samples - done, 8192);
    chunk.clear();
    for (std::uint64_t i = 0; i < n; ++i) {
      // Half periods counted exactly from the tone's start: the high half
      // first, the frequency right on average whatever the rate.
      const std::uint64_t k = done + i;
      const std::int16_t v =
          freq <= 0 ? 0 : ((2 * static_cast<std::uint64_t>(freq) * k / kSampleRate) % 2 ? -kAmplitude : kAmplitude);
      PutLe(chunk, static_cast<std::uint16_t>(v), 2);
    }
    if (!WriteAll(fd_, chunk.data(), chunk.size(), static_cast<off_t>(kHeaderBytes + (samples_ + done) * 2))) {
      broken_ = true;
      return;
    }
    done += n;
  }
  samples_ += samples;
}

void WavRecorder::WriteHeader() {
  if (broken_) return;
  const auto dataBytes = static_cast<std::uint32_t>(samples_ * 2);
  std::vector<std::uint8_t> h;
  PutText(h, "RIFF");
  PutLe(h, 36 + dataBytes, 4);
  PutText(h, "WAVE");
  PutText(h, "fmt ");
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);  // PCM
  PutLe(h, 1, 2);  // mono
  PutLe(h, kSampleRate, 4);
  PutLe(h, kSampleRate * 2, 4);  // bytes a second
  PutLe(h, 2, 2);                // bytes a frame
  PutLe(h, 16, 2);               // bits a sample
  PutText(h, "data");
  PutLe(h, dataBytes, 4);
  if (!WriteAll(fd_, h.data(), h.size(), 0)) broken_ = true;
}

}  // namespace vtx
