// The tone thread: a single request slot (the newest wins) under a mutex,
// a condition variable for the thread to sleep on, and a cut that a device
// polls between chunks or sleeps on.
#include "platform/sound/tone_thread.h"

#include <chrono>

namespace vtx {

class ToneThread::Cut : public ToneCut {
 public:
  Cut(ToneThread& owner, unsigned request) : owner_(owner), request_(request) {}
  bool Now() const override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    return Superseded();
  }
  bool WaitFor(double seconds) const override {
    std::unique_lock<std::mutex> lock(owner_.mutex_);
    const auto span = std::chrono::duration<double>(seconds > 0 ? seconds : 0);
    return owner_.changed_.wait_for(lock, span, [this] { return Superseded(); });
  }

 private:
  bool Superseded() const { return owner_.quit_ || owner_.posted_ != request_; }
  ToneThread& owner_;
  unsigned request_;
};

ToneThread::ToneThread(std::unique_ptr<ToneDevice> device) : device_(std::move(device)) {
  thread_ = std::thread([this] { Run(); });
}

ToneThread::~ToneThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ToneThread::Start(int freq, double ticks) { Post(freq, ticks / kTicksPerSecond); }

void ToneThread::Stop() { Post(0, 0); }

void ToneThread::Post(int freq, double seconds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++posted_;
    freq_ = freq;
    seconds_ = seconds;
  }
  changed_.notify_all();
}

void ToneThread::WaitUntilQuiet() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return quit_ || (taken_ == posted_ && !playing_); });
}

void ToneThread::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || taken_ != posted_; });
    if (quit_) return;
    taken_ = posted_;
    const int freq = freq_;
    const double seconds = seconds_;
    if (freq <= 0 || seconds <= 0) {
      changed_.notify_all();
      continue;  // a stop: the cut already ended whatever sounded
    }
    playing_ = true;
    lock.unlock();
    device_->Play(freq, seconds, Cut(*this, taken_));
    lock.lock();
    playing_ = false;
    changed_.notify_all();
  }
}

}  // namespace vtx
