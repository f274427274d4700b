#pragma once
// A sound: a WAV file read at load time only as far as its header. A short one (an effect) is decoded the
// first time it is heard and kept as 16-bit stereo at the mixer rate; a long one (music) is streamed, a few
// blocks at a time (clip_stream.h). A silent run never decodes a clip. Installed builds and the browser
// ship Ogg Vorbis twins of the WAV files, read the same way (at another rate than kMixRate: decoded whole
// when loaded).
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/core/asset.h"

namespace jp {

// Rate of every clip and of the output, in frames (stereo sample pairs) per second.
inline constexpr int kMixRate = 48000;
// A clip read from a file that lasts longer than this many seconds is streamed rather than kept decoded.
inline constexpr double kStreamFromSeconds = 4;

// Read-only interleaved stereo samples in [-1, 1], over either storage a clip may hold. Valid while the
// clip lives.
class SampleView {
public:
  SampleView() = default;
  SampleView(const float* f, size_t n) : float_(f), size_(n) {}
  SampleView(const int16_t* p, size_t n) : pcm_(p), size_(n) {}
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  float operator[](size_t i) const { return float_ ? float_[i] : float(pcm_[i]) * (1.0f / 32768.0f); }
  // The storage itself: exactly one is set for a clip with samples.
  const float* floatData() const { return float_; }
  const int16_t* pcmData() const { return pcm_; }

  class iterator {
  public:
    using value_type = float;
    using difference_type = std::ptrdiff_t;
    iterator(const SampleView* v, size_t i) : v_(v), i_(i) {}
    float operator*() const { return (*v_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

  private:
    const SampleView* v_;
    size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size_}; }

private:
  const float* float_ = nullptr;
  const int16_t* pcm_ = nullptr;
  size_t size_ = 0;
};

// What one stream keeps open of its clip's file between AudioClip::DecodeFrames calls.
class ClipReader {
public:
  ClipReader() = default;
  ~ClipReader();
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;

private:
  friend class AudioClip;
  std::ifstream file_;      // a WAV file
  void* vorbis_ = nullptr;  // an Ogg Vorbis file's decoder
  size_t next_ = 0;         // the frame that decoder stands at
};

class AudioClip : public Asset {
public:
  // Checks a WAV file's header (PCM 8/16/24/32-bit or float 32/64, mono or stereo, any rate) without
  // decoding it; null with a message naming the file when it is not a WAV file we can read. A "x.wav"
  // that is not there is read from its compressed twin "x.ogg" when that exists.
  static std::shared_ptr<AudioClip> Load(const std::string& fullPath, std::string& error);
  // The same from the bytes of a WAV file, decoded at once; name is used in messages.
  static std::shared_ptr<AudioClip> FromWav(std::span<const unsigned char> bytes, const std::string& name,
                                            std::string& error);
  // The same from the bytes of an Ogg Vorbis file, decoded at once (the browser build ships its clips so).
  static std::shared_ptr<AudioClip> FromOgg(std::span<const unsigned char> bytes, const std::string& name,
                                            std::string& error);
  // A clip from interleaved stereo samples (L R L R ...) at kMixRate, kept as given; sounds made in code
  // and tests.
  static std::shared_ptr<AudioClip> FromSamples(std::vector<float> interleavedStereo, std::string name = {});

  // Length in frames and in seconds (known from the header, before decoding).
  int frames() const { return frames_; }
  float length() const { return float(frames()) / float(kMixRate); }
  // Interleaved stereo samples, decoded on the first call (any thread); a file that can no longer be read
  // is logged once and heard as silence of the clip's length.
  SampleView samples() const;
  // Decodes now, so that the device thread never has to (called when a clip starts on a real device).
  void Prepare() const { (void)samples(); }
  // Whether the samples are in memory yet.
  bool decoded() const { return decoded_.load(std::memory_order_acquire); }
  // Whether a real device plays this clip from a stream instead of its decoded samples (a long file).
  bool streamed() const { return fromFile_ && length() > kStreamFromSeconds; }
  // Decodes frames [from, from + n) into out (2 * n samples, as samples() would hold them), reading the
  // clip's file through in (opened on first use; the caller keeps it between calls). False when the file
  // can no longer be read there. Any thread; one reader per thread.
  bool DecodeFrames(ClipReader& in, size_t from, size_t n, int16_t* out) const;
  // The file name without folders and extension.
  const std::string& name() const { return name_; }

  // Where a file's samples lie and how they are encoded (internal to loading).
  struct Layout {
    bool isFloat = false;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    size_t dataOffset = 0, dataSize = 0;
  };

private:
  void Decode() const;
  Layout layout_;
  int frames_ = 0;
  std::string name_;
  mutable std::once_flag decodeOnce_;
  mutable std::atomic<bool> decoded_{false};
  mutable std::vector<int16_t> pcm_;  // decoded file samples
  std::vector<float> float_;          // samples made in code
  bool fromFile_ = false;
  bool vorbis_ = false;  // the file is Ogg Vorbis at kMixRate, not WAV
};

}  // namespace jp
