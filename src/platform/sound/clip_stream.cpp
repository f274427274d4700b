#include "platform/sound/clip_stream.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "platform/core/debug.h"

namespace jp {
namespace {

// Blocks a start decodes on the main thread: enough for the feeder's first turn to come round.
constexpr int kPrimeBlocks = 2;

// The thread that keeps every live stream's window ahead of its playhead. It wakes every few ms: a block
// lasts 85 ms and the window holds several, so a late turn costs nothing audible.
class Feeder {
public:
  static Feeder& Get() {
    static Feeder f;
    return f;
  }
  ~Feeder() { Stop(); }

  void Add(const std::shared_ptr<ClipStream>& s) {
    std::lock_guard lock(mutex_);
    streams_.push_back(s);
    // A page has no threads: its sound device feeds the streams on the main thread (FeedNow).
#ifndef __EMSCRIPTEN__
    if (!thread_.joinable()) {
      stop_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
#endif
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;  // the streams stay listed: a device opened again feeds them on
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

  // One round over the live streams; the caller does not hold the lock.
  void Turn() {
    std::vector<std::shared_ptr<ClipStream>> live;
    {
      std::lock_guard lock(mutex_);
      std::erase_if(streams_, [](const std::weak_ptr<ClipStream>& w) { return w.expired(); });
      for (auto& w : streams_)
        if (auto s = w.lock()) live.push_back(std::move(s));
    }
    for (auto& s : live) {
      s->Refill();
      if (int n = s->TakeUnderruns())
        Debug::LogWarning("music stream fell behind " + std::to_string(n) + " time(s); a moment was silent");
    }
    // a stream whose voice is gone ends here, with live
  }

private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      lock.unlock();
      Turn();
      lock.lock();
      wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; });
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::weak_ptr<ClipStream>> streams_;
  std::thread thread_;
  bool stop_ = false;
};

}  // namespace

ClipStream::ClipStream(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {
  JP_ASSERT(clip_ && clip_->streamed(), "a stream needs a clip read from a long file");
  blocks_ = (clip_->frames() + kBlockFrames - 1) / kBlockFrames;
}

std::shared_ptr<ClipStream> ClipStream::Start(std::shared_ptr<const AudioClip> clip, double position, bool loop) {
  auto s = std::make_shared<ClipStream>(std::move(clip));
  s->SetPlayhead(position, loop);
  s->Refill(kPrimeBlocks);
  Feeder::Get().Add(s);
  return s;
}

void ClipStream::StopFeeder() { Feeder::Get().Stop(); }

void ClipStream::FeedNow() { Feeder::Get().Turn(); }

void ClipStream::SetPlayhead(double position, bool loop) {
  playhead_.store(int64_t(std::max(0.0, position)), std::memory_order_relaxed);
  loop_.store(loop, std::memory_order_relaxed);
}

std::vector<int> ClipStream::Wanted() const {
  std::vector<int> out;
  const bool loop = loop_.load(std::memory_order_relaxed);
  int b = int(std::min<int64_t>(playhead_.load(std::memory_order_relaxed) / kBlockFrames, blocks_ - 1));
  for (int k = 0; k < std::min(kAhead, blocks_); ++k) {
    out.push_back(b);
    if (++b == blocks_) {
      if (!loop) break;
      b = 0;
    }
  }
  return out;
}

int ClipStream::Refill(int limit) {
  std::lock_guard refill(refillMutex_);
  int decoded = 0;
  for (int block : Wanted()) {
    if (decoded == limit) break;
    int victim = -1;
    {
      std::lock_guard lock(mutex_);
      bool have = false;
      for (const Slot& s : slots_) have = have || s.block == block;
      if (have) continue;
      // Reuse a slot the playhead no longer needs: the window only ever holds wanted blocks and stale ones.
      const std::vector<int> wanted = Wanted();
      for (int i = 0; i < kBlocks && victim < 0; ++i)
        if (std::find(wanted.begin(), wanted.end(), slots_[i].block) == wanted.end()) victim = i;
    }
    if (victim < 0) break;
    const size_t from = size_t(block) * kBlockFrames;
    const size_t n = std::min<size_t>(kBlockFrames, size_t(clip_->frames()) - from);
    spare_.assign(size_t(kBlockFrames) * 2, 0);
    if (!failed() && !clip_->DecodeFrames(file_, from, n, spare_.data())) {
      failed_.store(true, std::memory_order_relaxed);
      Debug::LogWarning(clip_->path + ": the sound file can no longer be read; the rest plays as silence");
    }
    {
      std::lock_guard lock(mutex_);
      slots_[victim].block = block;
      slots_[victim].pcm.swap(spare_);
    }
    ++decoded;
  }
  return decoded;
}

bool ClipStream::Ready(double position, int frames, bool loop) {
  std::lock_guard lock(mutex_);
  auto have = [&](int block) {
    for (const Slot& s : slots_)
      if (s.block == block) return true;
    return false;
  };
  const int n = clip_->frames();
  // Interpolation reads one frame past the last one heard.
  for (int64_t f = int64_t(position), end = f + frames; f <= end;) {
    const int64_t at = loop ? f % n : std::min<int64_t>(f, n - 1);
    if (!have(int(at / kBlockFrames))) return false;
    // The last block is short: the next one to check starts at the clip's end, not a block further.
    f += std::min<int64_t>(kBlockFrames - at % kBlockFrames, n - at);
  }
  return true;
}

void ClipStream::Window::Find(int block) {
  lastBlock_ = block;
  last_ = nullptr;
  for (const Slot& s : s_.slots_)
    if (s.block == block) last_ = s.pcm.data();
  if (!last_) s_.underruns_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace jp
