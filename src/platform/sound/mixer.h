#pragma once
// The software mixer: a plain function over voice states, so that it runs the same on the device thread,
// in the null device and in tests.
#include <memory>
#include <span>

#include "platform/sound/audio_clip.h"

namespace jp {

class ClipStream;

// Output frames over which a volume change is spread (5 ms): a step in gain would click.
inline constexpr int kVolumeRampFrames = kMixRate / 200;

// What the mixer knows of one source.
struct Voice {
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<ClipStream> stream;  // a streamed clip's decoded window, while a real device plays it
  double position = 0;  // frames into the clip
  float volume = 1;     // wanted gain, 0..1
  float gain = 1;       // gain applied now; follows volume over kVolumeRampFrames
  float pitch = 1;      // playback speed (1: as recorded)
  bool loop = false;
  bool playing = false;  // cleared by the mixer when a clip without loop ends
  bool paused = false;   // keeps its position, produces nothing
};

// Mixes `frames` stereo frames of every playing, unpaused voice into out (interleaved L R, overwritten,
// clamped to [-1, 1]) and advances the voices: a looping voice wraps, another stops at its end and goes
// back to position 0. out may be null to advance only (the null device). A streamed clip sounds only
// through its voice's stream, whose playhead follows.
void MixVoices(std::span<Voice> voices, float* out, int frames);

}  // namespace jp
