#pragma once
// Internal to the sound layer: a long clip heard through a small window of decoded blocks instead of its
// whole decoded track. One stream per playing voice; the device thread mixes from the window, and a
// feeder thread keeps the blocks ahead of the playhead decoded (wrapping to the start when the voice
// loops), so neither the frame loop nor the device thread ever decodes more than the first blocks of a
// start. A block not there in time is heard as silence, never waited for.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/audio_clip.h"

namespace jp {

class ClipStream {
public:
  // Frames in one decoded block (85 ms), blocks in the window, and blocks kept decoded ahead of the
  // playhead (the one it is in included).
  static constexpr int kBlockFrames = 4096;
  static constexpr int kBlocks = 8;
  static constexpr int kAhead = 6;

  // A stream of clip (which must be streamed()) with nothing decoded yet and no feeder.
  explicit ClipStream(std::shared_ptr<const AudioClip> clip);
  // A stream primed at frame `position` and handed to the feeder thread (started on first use). Main thread.
  static std::shared_ptr<ClipStream> Start(std::shared_ptr<const AudioClip> clip, double position, bool loop);
  // Stops the feeder thread (the sound device closes); a later Start starts it again.
  static void StopFeeder();
  // Does one round of the feeder's work on the calling thread (a page, which has no feeder thread, calls
  // it before each mix).
  static void FeedNow();

  // Tells the stream where its voice is (device thread while mixing, main thread on play and seek).
  void SetPlayhead(double position, bool loop);
  // Decodes the blocks the playhead needs next that are not decoded yet, at most `limit` of them; returns
  // how many it decoded. The feeder calls it; the main thread calls it with a small limit to prime a start.
  int Refill(int limit = kAhead);
  // Whether frames [position, position + frames) are decoded (wrapping when looping); for tests.
  bool Ready(double position, int frames, bool loop);
  // Whether the file failed to read (logged once; the rest plays as silence).
  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  // Times the device thread found a block missing since the last call (the feeder logs them).
  int TakeUnderruns() { return underruns_.exchange(0, std::memory_order_relaxed); }

  // Device thread, while mixing a voice: holds the window so that the feeder does not change it.
  class Window {
  public:
    explicit Window(ClipStream& s) : s_(s), lock_(s.mutex_) {}
    // Sample i of the interleaved clip (frame i / 2); 0 when its block is not decoded.
    float operator[](int i) {
      const int frame = i >> 1, block = frame / kBlockFrames;
      if (block != lastBlock_) Find(block);
      if (!last_) return 0;
      return float(last_[(frame - block * kBlockFrames) * 2 + (i & 1)]) * (1.0f / 32768.0f);
    }

  private:
    void Find(int block);
    ClipStream& s_;
    std::lock_guard<std::mutex> lock_;
    int lastBlock_ = -1;
    const int16_t* last_ = nullptr;
  };

private:
  struct Slot {
    int block = -1;
    std::vector<int16_t> pcm;
  };
  // The blocks the playhead needs, nearest first.
  std::vector<int> Wanted() const;

  std::shared_ptr<const AudioClip> clip_;
  int blocks_ = 0;  // blocks in the clip
  std::mutex mutex_;  // guards slots_ (device thread and refills)
  Slot slots_[kBlocks];
  std::mutex refillMutex_;  // one refill at a time (feeder and main thread); guards file_ and spare_
  ClipReader file_;
  std::vector<int16_t> spare_;
  std::atomic<int64_t> playhead_{0};
  std::atomic<bool> loop_{false};
  std::atomic<bool> failed_{false};
  std::atomic<int> underruns_{0};
};

}  // namespace jp
