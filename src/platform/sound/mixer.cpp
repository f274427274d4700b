#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace jp {
namespace {

// Mixes one voice into out (may be null) and advances it.
void MixOne(Voice& v, float* out, int frames) {
  const AudioClip* clip = v.clip.get();
  const int n = clip ? clip->frames() : 0;
  if (n == 0) {
    v.playing = false;
    v.position = 0;
    return;
  }
  const float* s = clip->samples().data();
  const double step = std::max(0.0f, v.pitch);
  const float rampStep = 1.0f / float(kVolumeRampFrames);
  double pos = v.position;
  float gain = v.gain;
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
      float l = s[a * 2], r = s[a * 2 + 1];
      if (t > 0) {
        int b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
        l += (s[b * 2] - l) * t;
        r += (s[b * 2 + 1] - r) * t;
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
