#pragma once
// Signatures of what a frame draws (internal to the layer): the bits of its values in a row of words, so
// that two frames that would draw differently never compare equal.
#include <cstdint>
#include <cstring>
#include <vector>

namespace jp {

// Appends the bits of v (a value of whole 32-bit words: floats, vectors, matrices) to out.
template <class T>
void AppendBits(std::vector<uint32_t>& out, const T& v) {
  static_assert(sizeof(T) % 4 == 0, "a signature holds whole words");
  const size_t at = out.size();
  out.resize(at + sizeof(T) / 4);
  std::memcpy(out.data() + at, &v, sizeof(T));
}

}  // namespace jp
