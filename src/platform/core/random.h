#pragma once
// The single seeded generator every random draw of the game comes from (--seed), so runs repeat.
#include <cstdint>
#include <vector>

#include "platform/core/debug.h"

namespace jp {

class Random {
public:
  // Restarts the sequence from a seed.
  static void InitState(uint32_t seed);
  // The seed the sequence last restarted from (0 before any).
  static uint32_t LastSeed();
  // Integer in [min, max) (min when max <= min).
  static int Range(int min, int max);
  // Float in [min, max], both ends included.
  static float Range(float min, float max);
  // Float in [0, 1].
  static float value();
  // An index of a non-empty list, each as likely: one draw of Range(0, size).
  template <class T>
  static size_t PickIndex(const std::vector<T>& list) {
    JP_ASSERT(!list.empty(), "Random::Pick from an empty list");
    return size_t(Range(0, int(list.size())));
  }
  // The element at PickIndex(list).
  template <class T>
  static const T& Pick(const std::vector<T>& list) {
    return list[PickIndex(list)];
  }
};

}  // namespace jp
