#include "platform/core/random.h"

#include <random>

namespace jp {
namespace {
std::mt19937 g_gen(0);
uint32_t g_seed = 0;
}

void Random::InitState(uint32_t seed) {
  g_gen.seed(seed);
  g_seed = seed;
}

uint32_t Random::LastSeed() { return g_seed; }

// Our own mapping of the raw draws, so a seed gives the same game with any standard library.
int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint32_t span = uint32_t(int64_t(max) - int64_t(min));
  return int(int64_t(min) + int64_t(g_gen() % span));
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

float Random::value() { return float(double(g_gen()) / 4294967295.0); }

}  // namespace jp
