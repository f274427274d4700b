/*
 * Turns WAV and Ogg Vorbis sound into clips of interleaved stereo at the mix rate. Sound given in
 * memory is ready as soon as its clip is made. Load normally reads only the header and length, and
 * the samples follow later: samples() decodes the whole clip once on first use, while DecodeFrames
 * reads one range at a time through a ClipReader. ParseLayout settles the format before WAV data
 * is decoded, and the decoding helpers index by its figures without checking again. WAV ranges and
 * whole files go through the same DecodeRange, so both give identical samples.
 */
#include "platform/sound/audio_clip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/core/debug.h"

// The implementation comes from Debian's libstb (the browser build compiles its own).
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace jp {
namespace {

// Builds the value from single bytes, so neither alignment nor the machine's byte order matters:
// 44 AC 00 00 gives 44100. Each byte is widened first because shifting a high byte by 24 as an int
// could reach the sign bit.
uint32_t U32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The folder is cut off before the dot is sought, so a dot in a folder name does no harm:
// "v1.2/door.open.wav" gives "door.open".
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = n.find_last_of('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

// Integer samples are scaled to -1 up to just under 1; float samples pass unscaled and may lie
// outside that. The bits must be a size ParseLayout accepts, since whatever the switch does not
// name is read as 32-bit. The copies by memcpy allow for unaligned data.
float ReadSample(const unsigned char* p, bool isFloat, int bits) {
  if (isFloat) {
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
      // The three bytes go into the top of the word and the shift back down spreads the sign: FF
      // FF FF becomes -256 and then -1.
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    default: return float(double(int32_t(U32(p))) / 2147483648.0);
  }
}

int16_t Quantize(float x) {
  long v = std::lrint(double(std::clamp(x, -1.0f, 1.0f)) * 32768.0);
  return int16_t(std::clamp(v, -32768L, 32767L));
}

// Keeps the duration: as many input frames as the rate, which is one second, become kMixRate
// frames.
size_t OutputFrames(size_t inFrames, int rate) {
  if (rate == kMixRate || inFrames == 0) return inFrames;
  return size_t(std::llround(double(inFrames) * kMixRate / rate));
}

// Reads n bytes at an offset of the file or buffer being parsed; false past its end.
using ReadAt = std::function<bool(size_t offset, size_t n, unsigned char* dst)>;

// Walks the chunks as far as the sample data and checks everything about them; the samples themselves are
// not read. On failure, the reason (without the name).
bool ParseLayout(const ReadAt& read, size_t total, AudioClip::Layout& out, std::string& why) {
  unsigned char head[12];
  // The length test comes first so that a tiny file is never read. The size stored in the RIFF
  // header is not consulted; total alone bounds the walk.
  if (total < 12 || !read(0, 12, head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    why = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  bool haveFmt = false;
  size_t pos = 12;
  while (pos + 8 <= total) {
    unsigned char h[8];
    if (!read(pos, 8, h)) break;
    uint32_t size = U32(h + 4);
    size_t body = pos + 8;
    bool isData = std::memcmp(h, "data", 4) == 0;
    // The loop condition guarantees body <= total, so this subtraction cannot wrap, whereas body +
    // size could where size_t has 32 bits.
    if (size > total - body) {
      why = isData ? "truncated: the sample data ends early" : "truncated chunk";
      return false;
    }
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16) {
        why = "fmt chunk too short";
        return false;
      }
      // At most 26 bytes are wanted, just enough to reach the sub-format's tag at 24. With a short
      // 16-byte chunk the rest stays zero.
      unsigned char f[26] = {};
      if (!read(body, std::min<size_t>(size, 26), f)) break;
      uint16_t tag = U16(f);
      if (tag == 0xFFFE && size >= 26) tag = U16(f + 24);  // extensible: the sub-format's first two bytes
      if (tag == 1) out.isFloat = false;
      else if (tag == 3) out.isFloat = true;
      else {
        why = "unsupported sample encoding " + std::to_string(tag) + " (PCM or float only)";
        return false;
      }
      out.channels = U16(f + 2);
      out.rate = int(U32(f + 4));
      out.blockAlign = U16(f + 12);
      out.bits = U16(f + 14);
      const int bits = out.bits;
      bool bitsOk = !out.isFloat ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
      if (!bitsOk) {
        why = "unsupported sample size of " + std::to_string(bits) + " bits";
        return false;
      }
      if (out.channels < 1 || out.channels > 2) {
        why = "only mono and stereo are supported";
        return false;
      }
      // A rate above the int range has turned negative by now and is refused here too. The lower
      // bound also keeps zero out of the later division by the rate.
      if (out.rate < 1000 || out.rate > 384000) {
        why = "implausible sample rate " + std::to_string(out.rate);
        return false;
      }
      // For 16-bit stereo this must be 2 * 16 / 8 = 4. With the channels and bits already checked,
      // it also proves the block size is not zero before it is used as a divisor.
      if (out.blockAlign != out.channels * bits / 8) {
        why = "inconsistent block size";
        return false;
      }
      haveFmt = true;
    } else if (isData) {
      if (!haveFmt) {
        why = "sample data before the fmt chunk";
        return false;
      }
      // With blocks of 4 bytes, a size of 10 would leave half a frame over.
      if (size % uint32_t(out.blockAlign)) {
        why = "truncated: the sample data ends inside a frame";
        return false;
      }
      // The first data chunk ends the walk, and an empty one is accepted as a clip of no frames.
      out.dataOffset = body;
      out.dataSize = size;
      return true;
    }
    // A chunk of 5 bytes takes up 6, so the next header starts one byte further on.
    pos = body + size + (size & 1);  // chunks are padded to an even size
  }
  why = haveFmt ? "no sample data (data chunk missing)" : "truncated: no fmt chunk";
  return false;
}

// Input frames [first, last] that output frames [from, from + n) are made of (every output frame reads
// its frame and the next, clamped to the end).
void InputSpan(const AudioClip::Layout& L, size_t from, size_t n, size_t& first, size_t& last) {
  // Needs n of at least 1 and a clip that is not empty, as both last frames are found by
  // subtracting 1.
  const size_t inFrames = L.dataSize / size_t(L.blockAlign);
  if (L.rate == kMixRate) {
    first = from;
    last = from + n - 1;
    return;
  }
  // At half the mix rate the step is 0.5: output frames 3 and 4 sit at 1.5 and 2.0 and need input
  // frames 1 to 3. This arithmetic must match DecodeRange's, or a frame outside the loaded piece
  // would be read.
  const double step = double(L.rate) / kMixRate;
  first = std::min(size_t(double(from) * step), inFrames - 1);
  last = std::min(size_t(double(from + n - 1) * step) + 1, inFrames - 1);
}

// Output frames [from, from + n) of the data chunk as 16-bit stereo at the mix rate, from d, which holds
// the input frames from input frame `base` on. Any range gives the same samples as the whole file at once.
// Linear interpolation is enough for the effects and loops the game ships; they are authored near 48 kHz.
void DecodeRange(const unsigned char* d, size_t base, const AudioClip::Layout& L, size_t from, size_t n, int16_t* out) {
  // Counted from the whole chunk and not from the piece in d, so interpolation is clamped only at
  // the clip's real end.
  const size_t inFrames = L.dataSize / size_t(L.blockAlign);
  const int bytes = L.bits / 8;
  auto frameAt = [&](size_t i, float& l, float& r) {
    const unsigned char* fr = d + (i - base) * size_t(L.blockAlign);
    l = ReadSample(fr, L.isFloat, L.bits);
    r = L.channels == 2 ? ReadSample(fr + bytes, L.isFloat, L.bits) : l;
    // NaN and infinity become silence before they can spread through interpolation or reach
    // Quantize.
    if (!std::isfinite(l)) l = 0;
    if (!std::isfinite(r)) r = 0;
  };
  const double step = double(L.rate) / kMixRate;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = from + k;
    float l, r;
    if (L.rate == kMixRate) {
      frameAt(i, l, r);
    } else {
      // Worked out from the absolute frame number and not summed up step by step, so a range does
      // not depend on where decoding began.
      double src = double(i) * step;
      // Near the end both neighbours become the last frame, which is then held. With 4 input
      // frames and a step of 0.5, output frame 7 sits at 3.5, and a and b are both 3.
      size_t a = std::min(size_t(src), inFrames - 1);
      size_t b = std::min(a + 1, inFrames - 1);
      float t = float(src - double(a));
      float la, ra, lb, rb;
      frameAt(a, la, ra);
      frameAt(b, lb, rb);
      l = la + (lb - la) * t;
      r = ra + (rb - ra) * t;
    }
    out[k * 2] = Quantize(l);
    out[k * 2 + 1] = Quantize(r);
  }
}

// The whole data chunk's samples as 16-bit stereo at the mix rate.
std::vector<int16_t> DecodeData(const unsigned char* d, const AudioClip::Layout& L) {
  const size_t outFrames = OutputFrames(L.dataSize / size_t(L.blockAlign), L.rate);
  std::vector<int16_t> out(outFrames * 2);
  if (outFrames) DecodeRange(d, 0, L, 0, outFrames, out.data());
  return out;
}

}  // namespace

// Keeps the floats as given, without rounding to 16 bits. An odd count gets a zero to fill the
// last frame: 5 values become 3 frames.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> interleavedStereo, std::string name) {
  auto c = std::make_shared<AudioClip>();
  if (interleavedStereo.size() % 2) interleavedStereo.push_back(0);
  c->float_ = std::move(interleavedStereo);
  c->frames_ = int(c->float_.size() / 2);
  c->name_ = std::move(name);
  c->decoded_ = true;
  return c;
}

// Decodes everything at once, so the caller's bytes are not needed after the return. On failure
// the result is null and error holds the name and reason.
std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const unsigned char> b, const std::string& name,
                                              std::string& error) {
  ReadAt read = [&](size_t off, size_t n, unsigned char* dst) {
    // The offset is tested first, which keeps the subtraction after it from wrapping.
    if (off > b.size() || n > b.size() - off) return false;
    std::memcpy(dst, b.data() + off, n);
    return true;
  };
  Layout layout;
  std::string why;
  if (!ParseLayout(read, b.size(), layout, why)) {
    error = name + ": " + why;
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->layout_ = layout;
  clip->name_ = BaseName(name);
  clip->pcm_ = DecodeData(b.data() + layout.dataOffset, layout);
  clip->frames_ = int(clip->pcm_.size() / 2);
  clip->decoded_ = true;
  error.clear();
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromOgg(std::span<const unsigned char> bytes, const std::string& name,
                                              std::string& error) {
  // The decoder takes its length as an int, hence the upper limit.
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0 || bytes.size() > size_t(INT32_MAX)) {
    error = name + ": not an Ogg Vorbis file";
    return nullptr;
  }
  int channels = 0, rate = 0;
  short* decoded = nullptr;
  int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &decoded);
  // The decoder allocates this buffer with malloc; the holder frees it on every return below.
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
  // Describes the decoded samples and not the Ogg file, so DecodeData can treat them as 16-bit WAV
  // data: 1000 stereo frames are 4000 bytes.
  Layout layout;
  layout.channels = channels;
  layout.rate = rate;
  layout.bits = 16;
  layout.blockAlign = 2 * channels;
  layout.dataSize = size_t(frames) * size_t(layout.blockAlign);
  auto clip = std::make_shared<AudioClip>();
  clip->layout_ = layout;
  clip->name_ = BaseName(name);
  // Reading the shorts as bytes relies on a machine that stores the low byte first, the order U16
  // expects.
  clip->pcm_ = DecodeData(reinterpret_cast<const unsigned char*>(decoded), layout);
  clip->frames_ = int(clip->pcm_.size() / 2);
  clip->decoded_ = true;
  error.clear();
  return clip;
}

// Opening at the end makes tellg give the file size. If "hit.wav" cannot be opened, "hit.ogg" is
// tried in its place.
std::shared_ptr<AudioClip> AudioClip::Load(const std::string& fullPath, std::string& error) {
  std::string file = fullPath;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in && file.size() > 4 && file.ends_with(".wav")) {
    file = file.substr(0, file.size() - 4) + ".ogg";
    in.open(file, std::ios::binary | std::ios::ate);
  }
  if (!in) {
    error = fullPath + ": cannot open the sound file";
    return nullptr;
  }
  const std::streamoff end = in.tellg();
  const size_t total = end > 0 ? size_t(end) : 0;
  if (file.ends_with(".ogg")) {
    // Read as a WAV file is: only its header now; an effect decoded when first played, music streamed.
    int err = 0;
    if (stb_vorbis* v = stb_vorbis_open_filename(file.c_str(), &err, nullptr)) {
      const stb_vorbis_info info = stb_vorbis_get_info(v);
      const unsigned length = stb_vorbis_stream_length_in_samples(v);
      stb_vorbis_close(v);
      // The Vorbis branch of DecodeFrames does not resample, so only files already at the mix rate
      // are left for later. The others fall through to FromOgg, which converts them or reports why
      // not. The length has to fit the int in frames_.
      if (info.sample_rate == unsigned(kMixRate) && (info.channels == 1 || info.channels == 2) &&
          length > 0 && length < unsigned(INT32_MAX)) {
        auto clip = std::make_shared<AudioClip>();
        clip->layout_.channels = info.channels;
        clip->layout_.rate = kMixRate;
        clip->layout_.bits = 16;
        clip->name_ = BaseName(fullPath);
        clip->frames_ = int(length);
        clip->fromFile_ = true;
        clip->vorbis_ = true;
        // This must be the file really opened, because DecodeFrames opens it again by this path.
        clip->path = file;
        error.clear();
        return clip;
      }
    }
    std::vector<unsigned char> bytes(total);
    in.seekg(0);
    if (total && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(total))) {
      error = file + ": cannot read the sound file";
      return nullptr;
    }
    auto clip = FromOgg(bytes, file, error);
    if (clip) clip->path = fullPath;
    return clip;
  }
  ReadAt read = [&](size_t off, size_t n, unsigned char* dst) {
    if (off > total || n > total - off) return false;
    in.seekg(std::streamoff(off));
    return bool(in.read(reinterpret_cast<char*>(dst), std::streamsize(n)));
  };
  Layout layout;
  std::string why;
  if (!ParseLayout(read, total, layout, why)) {
    error = fullPath + ": " + why;
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->layout_ = layout;
  clip->name_ = BaseName(fullPath);
  // The length is fixed from the header alone, by the same rounding DecodeData uses, before a
  // single sample is read.
  clip->frames_ = int(OutputFrames(layout.dataSize / size_t(layout.blockAlign), layout.rate));
  clip->fromFile_ = true;
  clip->path = fullPath;
  error.clear();
  return clip;
}

// The decoder is held as an untyped pointer and needs closing by hand; the WAV stream closes
// itself.
ClipReader::~ClipReader() {
  if (vorbis_) stb_vorbis_close(static_cast<stb_vorbis*>(vorbis_));
}

// The open file and position live in the reader, not in the clip. A reader keeps the first file it
// opened, so it must stay with one clip. A false result means the range could not be read.
bool AudioClip::DecodeFrames(ClipReader& reader, size_t from, size_t n, int16_t* out) const {
  JP_ASSERT(fromFile_, "only a clip read from a file decodes ranges");
  JP_ASSERT(from + n <= size_t(frames_), "frames past the clip's end");
  if (n == 0) return true;
  if (vorbis_) {
    int err = 0;
    if (!reader.vorbis_) {
      reader.vorbis_ = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
      reader.next_ = 0;
    }
    auto* v = static_cast<stb_vorbis*>(reader.vorbis_);
    if (!v) return false;
    // A stream reads on from where it stopped; only a loop's wrap or a new start seeks.
    if (from != reader.next_ && !stb_vorbis_seek(v, unsigned(from))) return false;
    const int channels = layout_.channels;
    size_t done = 0;
    std::vector<int16_t> mono(channels == 1 ? n : 0);
    // One call may yield fewer frames than asked for, so it is repeated until the range is full or
    // the stream ends. For stereo the decoder is told the room in shorts but answers in frames.
    while (done < n) {
      const int got = channels == 2
                          ? stb_vorbis_get_samples_short_interleaved(v, 2, out + done * 2, int((n - done) * 2))
                          : stb_vorbis_get_samples_short_interleaved(v, 1, mono.data() + done, int(n - done));
      if (got <= 0) break;
      done += size_t(got);
    }
    if (channels == 1)
      for (size_t i = done; i-- > 0;) out[i * 2] = out[i * 2 + 1] = mono[i];
    // The length in the file's last page may run a few frames past what decodes: silence there.
    std::fill(out + done * 2, out + n * 2, int16_t(0));
    // Counts the silent frames as well, so a request that follows on directly is not taken for a
    // jump.
    reader.next_ = from + n;
    return true;
  }
  std::ifstream& in = reader.file_;
  size_t first = 0, last = 0;
  InputSpan(layout_, from, n, first, last);
  std::vector<unsigned char> data((last - first + 1) * size_t(layout_.blockAlign));
  if (!in.is_open()) in.open(path, std::ios::binary);
  // An earlier read may have left an error or end-of-file state, which would make the seek fail.
  in.clear();
  in.seekg(std::streamoff(layout_.dataOffset + first * size_t(layout_.blockAlign)));
  if (!in || !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()))) return false;
  DecodeRange(data.data(), first, layout_, from, n, out);
  return true;
}

void AudioClip::Decode() const {
  // In pieces straight into the samples: the file's bytes are never all in memory beside them.
  constexpr size_t kPiece = 16384;
  // Filled with zeros up front, so whatever a failed read leaves undecoded is already silence.
  pcm_.assign(size_t(frames_) * 2, 0);  // the length the game was told at load time
  ClipReader in;
  // A clip of 40000 frames is read as 16384, 16384 and 7232.
  for (size_t from = 0; from < size_t(frames_); from += kPiece) {
    if (!DecodeFrames(in, from, std::min(kPiece, size_t(frames_) - from), pcm_.data() + from * 2)) {
      Debug::LogWarning(path + ": the sound file can no longer be read; from there on it plays as silence");
      break;
    }
  }
}

// Clips made in memory are complete already and return their buffer directly. For a file clip,
// threads that arrive together wait while one of them decodes. The view points into the clip,
// which must outlive it.
SampleView AudioClip::samples() const {
  if (!fromFile_) return float_.empty() ? SampleView(pcm_.data(), pcm_.size()) : SampleView(float_.data(), float_.size());
  std::call_once(decodeOnce_, [this] {
    Decode();
    // Set only after decoding, with release order, so a thread that loads the flag with acquire
    // and finds it true also sees the finished samples.
    decoded_.store(true, std::memory_order_release);
  });
  return {pcm_.data(), pcm_.size()};
}

}  // namespace jp
