#include "platform/sound/audio_clip.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// The implementation comes from Debian's libstb (the browser build compiles its own).
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace jp {
namespace {

uint32_t U32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = n.find_last_of('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

enum class Format { Pcm, Float };

float ReadSample(const unsigned char* p, Format f, int bits) {
  if (f == Format::Float) {
    if (bits == 32) {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
    double d;
    std::memcpy(&d, p, 8);
    return float(d);
  }
  switch (bits) {
    case 8: return (float(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
    case 16: return float(int16_t(U16(p))) / 32768.0f;
    case 24: {
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    default: return float(double(int32_t(U32(p))) / 2147483648.0);
  }
}

// Linear interpolation is enough for the effects and loops the game ships; they are authored near 48 kHz.
std::vector<float> Resample(const std::vector<float>& in, int rate) {
  size_t inFrames = in.size() / 2;
  if (rate == kMixRate || inFrames == 0) return in;
  size_t outFrames = size_t(std::llround(double(inFrames) * kMixRate / rate));
  std::vector<float> out(outFrames * 2);
  double step = double(rate) / kMixRate;
  for (size_t i = 0; i < outFrames; ++i) {
    double src = double(i) * step;
    size_t a = std::min(size_t(src), inFrames - 1);
    size_t b = std::min(a + 1, inFrames - 1);
    float t = float(src - double(a));
    for (int c = 0; c < 2; ++c) out[i * 2 + c] = in[a * 2 + c] + (in[b * 2 + c] - in[a * 2 + c]) * t;
  }
  return out;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> interleavedStereo, std::string name) {
  auto c = std::make_shared<AudioClip>();
  if (interleavedStereo.size() % 2) interleavedStereo.push_back(0);
  c->samples_ = std::move(interleavedStereo);
  c->name_ = std::move(name);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const unsigned char> b, const std::string& name,
                                              std::string& error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    error = name + ": " + why;
    return nullptr;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (no RIFF/WAVE header)");

  bool haveFmt = false;
  Format format = Format::Pcm;
  int channels = 0, rate = 0, bits = 0, blockAlign = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const unsigned char* h = b.data() + pos;
    uint32_t size = U32(h + 4);
    size_t body = pos + 8;
    bool isData = std::memcmp(h, "data", 4) == 0;
    if (size > b.size() - body) return fail(isData ? "truncated: the sample data ends early" : "truncated chunk");
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16) return fail("fmt chunk too short");
      const unsigned char* f = b.data() + body;
      uint16_t tag = U16(f);
      if (tag == 0xFFFE && size >= 26) tag = U16(f + 24);  // extensible: the sub-format's first two bytes
      if (tag == 1) format = Format::Pcm;
      else if (tag == 3) format = Format::Float;
      else return fail("unsupported sample encoding " + std::to_string(tag) + " (PCM or float only)");
      channels = U16(f + 2);
      rate = int(U32(f + 4));
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      bool bitsOk = format == Format::Pcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
      if (!bitsOk) return fail("unsupported sample size of " + std::to_string(bits) + " bits");
      if (channels < 1 || channels > 2) return fail("only mono and stereo are supported");
      if (rate < 1000 || rate > 384000) return fail("implausible sample rate " + std::to_string(rate));
      if (blockAlign != channels * bits / 8) return fail("inconsistent block size");
      haveFmt = true;
    } else if (isData) {
      if (!haveFmt) return fail("sample data before the fmt chunk");
      if (size % blockAlign) return fail("truncated: the sample data ends inside a frame");
      size_t frames = size / blockAlign;
      std::vector<float> stereo(frames * 2);
      const unsigned char* d = b.data() + body;
      int bytes = bits / 8;
      for (size_t i = 0; i < frames; ++i) {
        const unsigned char* fr = d + i * blockAlign;
        float l = ReadSample(fr, format, bits);
        float r = channels == 2 ? ReadSample(fr + bytes, format, bits) : l;
        stereo[i * 2] = std::isfinite(l) ? l : 0.0f;
        stereo[i * 2 + 1] = std::isfinite(r) ? r : 0.0f;
      }
      auto clip = FromSamples(Resample(stereo, rate), BaseName(name));
      error.clear();
      return clip;
    }
    pos = body + size + (size & 1);  // chunks are padded to an even size
  }
  return fail(haveFmt ? "no sample data (data chunk missing)" : "truncated: no fmt chunk");
}

std::shared_ptr<AudioClip> AudioClip::FromOgg(std::span<const unsigned char> bytes, const std::string& name,
                                              std::string& error) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0 || bytes.size() > size_t(INT32_MAX)) {
    error = name + ": not an Ogg Vorbis file";
    return nullptr;
  }
  int channels = 0, rate = 0;
  short* decoded = nullptr;
  int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &decoded);
  std::unique_ptr<short, void (*)(void*)> hold(decoded, std::free);
  if (frames < 0 || !decoded) {
    error = name + ": damaged Ogg Vorbis data";
    return nullptr;
  }
  if (channels < 1 || channels > 2) {
    error = name + ": only mono and stereo are supported";
    return nullptr;
  }
  if (rate < 1000 || rate > 384000) {
    error = name + ": implausible sample rate " + std::to_string(rate);
    return nullptr;
  }
  std::vector<float> stereo(size_t(frames) * 2);
  for (size_t i = 0; i < size_t(frames); ++i) {
    float l = float(decoded[i * channels]) / 32768.0f;
    stereo[i * 2] = l;
    stereo[i * 2 + 1] = channels == 2 ? float(decoded[i * channels + 1]) / 32768.0f : l;
  }
  error.clear();
  return FromSamples(Resample(stereo, rate), BaseName(name));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& fullPath, std::string& error) {
  std::string file = fullPath;
  std::ifstream in(file, std::ios::binary);
  if (!in && file.size() > 4 && file.ends_with(".wav")) {
    file = file.substr(0, file.size() - 4) + ".ogg";
    in.open(file, std::ios::binary);
  }
  if (!in) {
    error = fullPath + ": cannot open the sound file";
    return nullptr;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = file.ends_with(".ogg") ? FromOgg(bytes, file, error) : FromWav(bytes, fullPath, error);
  if (clip) clip->path = fullPath;
  return clip;
}

}  // namespace jp
