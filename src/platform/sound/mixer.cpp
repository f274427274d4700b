#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/clip_stream.h"

namespace jp {
namespace {

inline float Sample(const float* s, int i) { return s[i]; }
inline float Sample(const int16_t* s, int i) { return float(s[i]) * (1.0f / 32768.0f); }
inline float Sample(ClipStream::Window& s, int i) { return s[i]; }

// Mixes one voice into out (may be null) and advances it; s is read only when out is set.
template <class S>
void MixOne(Voice& v, S&& s, int n, float* out, int frames) {
  const double step = std::max(0.0f, v.pitch);
  const float rampStep = 1.0f / float(kVolumeRampFrames);
  double pos = v.position;
  float gain = v.gain;
  if (!out && step == 1.0 && gain == v.volume && pos == std::floor(pos) && pos < double(n)) {
    // Silent, at the clip's own rate and past any ramp: where the walk below would leave the voice, at
    // once (whole frames add exactly).
    const double end = pos + double(frames);
    if (end >= double(n) && !v.loop) {
      v.playing = false;
      v.position = 0;
      v.gain = v.volume;
      return;
    }
    v.position = end >= double(n) ? std::fmod(end, double(n)) : end;
    return;
  }
  for (int i = 0; i < frames; ++i) {
    if (pos >= n) {
      if (!v.loop) {
        v.playing = false;
        v.position = 0;
        v.gain = v.volume;
        return;
      }
      pos = std::fmod(pos, double(n));
    }
    if (gain != v.volume) gain = gain < v.volume ? std::min(v.volume, gain + rampStep) : std::max(v.volume, gain - rampStep);
    if (out) {
      int a = int(pos);
      float t = float(pos - a);
      float l = Sample(s, a * 2), r = Sample(s, a * 2 + 1);
      if (t > 0) {
        int b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
        l += (Sample(s, b * 2) - l) * t;
        r += (Sample(s, b * 2 + 1) - r) * t;
      }
      out[i * 2] += l * gain;
      out[i * 2 + 1] += r * gain;
    }
    pos += step;
  }
  if (pos >= n && !v.loop) {
    v.playing = false;
    v.position = 0;
    v.gain = v.volume;
    return;
  }
  v.position = v.loop && pos >= n ? std::fmod(pos, double(n)) : pos;
  v.gain = gain;
}

// Advancing alone never needs the samples, so a silent run never decodes a clip; a streamed clip is read
// only through its voice's stream.
void MixOne(Voice& v, float* out, int frames) {
  const AudioClip* clip = v.clip.get();
  const int n = clip ? clip->frames() : 0;
  if (n == 0) {
    v.playing = false;
    v.position = 0;
    return;
  }
  if (!out) return MixOne(v, static_cast<const float*>(nullptr), n, nullptr, frames);
  if (clip->streamed()) {
    // Without a stream (played before the device opened) it is heard as silence and keeps its time.
    if (!v.stream) return MixOne(v, static_cast<const float*>(nullptr), n, nullptr, frames);
    {
      ClipStream::Window window(*v.stream);
      MixOne(v, window, n, out, frames);
    }
    v.stream->SetPlayhead(v.position, v.loop);
    return;
  }
  const SampleView s = clip->samples();
  if (s.floatData()) MixOne(v, s.floatData(), n, out, frames);
  else MixOne(v, s.pcmData(), n, out, frames);
}

}  // namespace

void MixVoices(std::span<Voice> voices, float* out, int frames) {
  if (frames <= 0) return;
  if (out) std::fill(out, out + size_t(frames) * 2, 0.0f);
  for (Voice& v : voices)
    if (v.playing && !v.paused) MixOne(v, out, frames);
  if (out)
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace jp
