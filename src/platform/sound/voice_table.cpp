/*
 * Holds the voices that the main thread's sources and the device thread's mixer share, under one
 * mutex. Sources keep a slot index, not a pointer, since growing voices_ can move its elements.
 */
#include "platform/sound/voice_table.h"

#include <algorithm>

#include "platform/sound/audio_source.h"

namespace jp {

VoiceTable& VoiceTable::Get() {
  static VoiceTable t;
  return t;
}

int VoiceTable::Acquire() {
  std::lock_guard lock(mutex_);
  if (!free_.empty()) {
    // Release has already reset this slot, so it starts silent.
    int s = free_.back();
    free_.pop_back();
    return s;
  }
  voices_.emplace_back();
  return int(voices_.size() - 1);
}

void VoiceTable::Release(int slot) {
  std::lock_guard lock(mutex_);
  voices_[size_t(slot)] = Voice{};  // drops the clip here, on the main thread
  free_.push_back(slot);
}

void VoiceTable::Render(float* out, int frames) {
  std::lock_guard lock(mutex_);
  // Skipping the mixer leaves every position as it is, but the buffer must still be zeroed, as SDL
  // plays whatever it contains.
  if (held_) {
    if (out) std::fill(out, out + 2 * size_t(frames), 0.0f);
    return;
  }
  MixVoices(voices_, out, frames);
}

void VoiceTable::SetHeld(bool held) {
  std::lock_guard lock(mutex_);
  held_ = held;
}

void VoiceTable::RemoveSource(AudioSource* s) { std::erase(sources_, s); }

void VoiceTable::SyncSources() {
  std::lock_guard lock(mutex_);
  for (AudioSource* s : sources_) s->PushFields(voices_[size_t(s->slot_)]);
}

}  // namespace jp
