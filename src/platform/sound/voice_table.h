#pragma once
// Internal to the sound layer: the voices of every audio source, shared between the main thread (sources
// change their state) and the device thread (mixing). Every access holds the table's lock.
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/sound/mixer.h"

namespace jp {

class AudioSource;

class VoiceTable {
public:
  // The one table of the program (there is one output device).
  static VoiceTable& Get();

  // A free voice slot (not playing); Release gives it back.
  int Acquire();
  void Release(int slot);
  // Runs f(Voice&) on a slot under the lock.
  template <class F>
  auto With(int slot, F&& f) {
    std::lock_guard lock(mutex_);
    return f(voices_[size_t(slot)]);
  }
  // Device thread or null device: mixes (out may be null) and advances every voice; while held, writes
  // silence and advances nothing.
  void Render(float* out, int frames);
  void SetHeld(bool held);
  // Whether a real device pulls sound: then a clip is decoded on the main thread when it starts, so
  // that the device thread never waits for a decode (the null device never needs the samples).
  void SetAudible(bool audible) { audible_.store(audible, std::memory_order_relaxed); }
  bool audible() const { return audible_.load(std::memory_order_relaxed); }

  // Sources alive, for the once-a-frame push of their public fields (main thread only).
  void AddSource(AudioSource* s) { sources_.push_back(s); }
  void RemoveSource(AudioSource* s);
  // Pushes volume, loop and pitch of every source to its voice, in one lock.
  void SyncSources();

private:
  std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<int> free_;
  std::vector<AudioSource*> sources_;
  bool held_ = false;
  std::atomic<bool> audible_{false};
};

}  // namespace jp
