#pragma once
// A sound loaded from a WAV (or Ogg Vorbis) file, held as float stereo at the mixer rate so that mixing never converts.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/asset.h"

namespace jp {

// Rate of every clip and of the output, in frames (stereo sample pairs) per second.
inline constexpr int kMixRate = 48000;

class AudioClip : public Asset {
public:
  // Reads a WAV file (PCM 8/16/24/32-bit or float 32/64, mono or stereo, any rate) and converts it;
  // null with a message naming the file when it is not a WAV file we can read. A "x.wav" that is not
  // there is read from its compressed twin "x.ogg" when that exists.
  static std::shared_ptr<AudioClip> Load(const std::string& fullPath, std::string& error);
  // The same from the bytes of a WAV file; name is used in messages.
  static std::shared_ptr<AudioClip> FromWav(std::span<const unsigned char> bytes, const std::string& name,
                                            std::string& error);
  // The same from the bytes of an Ogg Vorbis file (the browser build ships its clips compressed so).
  static std::shared_ptr<AudioClip> FromOgg(std::span<const unsigned char> bytes, const std::string& name,
                                            std::string& error);
  // A clip from interleaved stereo samples (L R L R ...) at kMixRate; sounds made in code and tests.
  static std::shared_ptr<AudioClip> FromSamples(std::vector<float> interleavedStereo, std::string name = {});

  // Length in frames and in seconds.
  int frames() const { return int(samples_.size() / 2); }
  float length() const { return float(frames()) / float(kMixRate); }
  // Interleaved stereo samples in [-1, 1].
  const std::vector<float>& samples() const { return samples_; }
  // The file name without folders and extension.
  const std::string& name() const { return name_; }

private:
  std::vector<float> samples_;
  std::string name_;
};

}  // namespace jp
