// A tone output whose device is driven by a thread of its own, so that the
// event pump never waits on the sound hardware: Start and Stop only leave
// the newest request for the thread and return. The thread owns the device
// and nothing else; it plays the newest request, and a newer one (another
// tone, or a stop) cuts the one that is sounding.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace vtx {

// Tells a playing device whether a newer request has cut its tone.
class ToneCut {
 public:
  virtual ~ToneCut() = default;
  // True once the tone is to end now.
  virtual bool Now() const = 0;
  // Sleeps up to seconds or until the tone is cut; true when it was cut.
  virtual bool WaitFor(double seconds) const = 0;
};

// The sounding device itself. Play runs on the tone thread only.
class ToneDevice {
 public:
  virtual ~ToneDevice() = default;
  // Sounds freq hertz for seconds, or until cut says to end; the device is
  // silent when it returns.
  virtual void Play(int freq, double seconds, const ToneCut& cut) = 0;
};

class ToneThread : public ToneOutput {
 public:
  explicit ToneThread(std::unique_ptr<ToneDevice> device);
  // Cuts the sounding tone and ends the thread.
  ~ToneThread() override;
  ToneThread(const ToneThread&) = delete;
  ToneThread& operator=(const ToneThread&) = delete;

  void Start(int freq, double ticks) override;
  void Stop() override;

  // Waits until every request so far has been played or cut (for tests
  // and for a tidy end; the program itself never calls it).
  void WaitUntilQuiet();

 private:
  class Cut;
  void Post(int freq, double seconds);
  void Run();

  std::unique_ptr<ToneDevice> device_;
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned posted_ = 0;  // number of the newest request
  unsigned taken_ = 0;   // number of the request the thread last took
  bool playing_ = false;
  bool quit_ = false;
  int freq_ = 0;
  double seconds_ = 0;
  std::thread thread_;
};

}  // namespace vtx
