#pragma once
// WAV files built in memory for the sound tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace jp {

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
inline void Put32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
inline void PutTag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

struct WavSpec {
  int tag = 1, channels = 2, rate = 48000, bits = 16;
};

// A WAV file around raw sample bytes; dataSizeExtra lies about the data size (a cut-off file).
inline Bytes MakeWav(const WavSpec& w, const Bytes& data, int dataSizeExtra = 0) {
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, uint32_t(36 + data.size()));
  PutTag(b, "WAVE");
  PutTag(b, "LIST");  // a chunk to skip, odd-sized to exercise padding
  Put32(b, 3);
  b.insert(b.end(), {'a', 'b', 'c', 0});
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, uint32_t(w.tag));
  Put16(b, uint32_t(w.channels));
  Put32(b, uint32_t(w.rate));
  Put32(b, uint32_t(w.rate * w.channels * w.bits / 8));
  Put16(b, uint32_t(w.channels * w.bits / 8));
  Put16(b, uint32_t(w.bits));
  PutTag(b, "data");
  Put32(b, uint32_t(int(data.size()) + dataSizeExtra));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

inline Bytes Pcm16(std::initializer_list<int> samples) {
  Bytes b;
  for (int s : samples) Put16(b, uint32_t(uint16_t(int16_t(s))));
  return b;
}
inline Bytes Float32(std::initializer_list<float> samples) {
  Bytes b;
  for (float f : samples) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(b, u);
  }
  return b;
}

}  // namespace jp
