#include "platform/sound/audio_source.h"

#include <algorithm>

#include "platform/core/debug.h"
#include "platform/core/reflect.h"
#include "platform/sound/clip_stream.h"
#include "platform/sound/voice_table.h"

namespace jp {

AudioSource::AudioSource() {
  VoiceTable& t = VoiceTable::Get();
  slot_ = t.Acquire();
  t.AddSource(this);
}

AudioSource::~AudioSource() {
  VoiceTable& t = VoiceTable::Get();
  t.RemoveSource(this);
  t.Release(slot_);
}

void AudioSource::PushFields(Voice& v) const {
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.loop = loop;
  v.pitch = std::max(0.0f, pitch);
}

void AudioSource::Play() {
  if (!gameObject() || !isActiveAndEnabled()) {
    Debug::LogWarning("AudioSource on \"" + (gameObject() ? gameObject()->Path() : std::string("?")) +
                      "\" not played: it is disabled or its object is inactive");
    return;
  }
  if (!clip) {
    Debug::LogWarning("AudioSource on \"" + gameObject()->Path() + "\" has no clip to play");
    return;
  }
  std::shared_ptr<const AudioClip> c = clip;
  VoiceTable& table = VoiceTable::Get();
  const bool resume = table.With(slot_, [&](Voice& v) { return v.playing && v.paused && v.clip == c; });
  // On a real device the samples are made ready here, so that the device thread never decodes: an
  // effect at once, music as a stream whose first blocks are decoded now and the rest by its feeder.
  std::shared_ptr<ClipStream> stream;
  if (table.audible() && !resume) {
    if (c->streamed()) stream = ClipStream::Start(c, 0, loop);
    else c->Prepare();
  }
  table.With(slot_, [&](Voice& v) {
    PushFields(v);
    if (v.playing && v.paused && v.clip == c) {
      v.paused = false;
      return;
    }
    v.clip = std::move(c);
    v.stream = std::move(stream);
    v.position = 0;
    v.gain = v.volume;  // a start needs no ramp: the clip begins where it was authored to
    v.playing = true;
    v.paused = false;
  });
}

void AudioSource::Pause() {
  VoiceTable::Get().With(slot_, [](Voice& v) {
    if (v.playing) v.paused = true;
  });
}

void AudioSource::UnPause() {
  VoiceTable::Get().With(slot_, [](Voice& v) { v.paused = false; });
}

void AudioSource::Stop() {
  VoiceTable::Get().With(slot_, [](Voice& v) {
    v.playing = false;
    v.paused = false;
    v.position = 0;
  });
}

bool AudioSource::isPlaying() const {
  return VoiceTable::Get().With(slot_, [](Voice& v) { return v.playing && !v.paused; });
}

float AudioSource::time() const {
  return VoiceTable::Get().With(slot_, [](Voice& v) { return float(v.position / kMixRate); });
}

void AudioSource::SetTime(float seconds) {
  std::shared_ptr<const AudioClip> c = clip;
  std::shared_ptr<ClipStream> stream = VoiceTable::Get().With(slot_, [&](Voice& v) {
    if (!v.clip) v.clip = std::move(c);
    int n = v.clip ? v.clip->frames() : 0;
    v.position = std::clamp(double(seconds) * kMixRate, 0.0, double(std::max(0, n - 1)));
    if (v.stream) v.stream->SetPlayhead(v.position, v.loop);
    return v.stream;
  });
  if (stream) stream->Refill(2);  // the blocks at the new place, before the device gets there
}

void AudioSource::Reflect(Reflector& r) {
  r.Field("clip", clip);
  r.Field("volume", volume);
  r.Field("pitch", pitch);
  r.Field("loop", loop);
  r.Field("playOnAwake", playOnAwake);
  r.Handler("Play", [this] { Play(); });
  r.Handler("Pause", [this] { Pause(); });
  r.Handler("UnPause", [this] { UnPause(); });
  r.Handler("Stop", [this] { Stop(); });
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace jp
