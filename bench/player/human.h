#pragma once
// A person's hand and eye for the benchmarks' screen-only players (and the claw's, later): reaction times,
// aim that scatters with distance and speed, gestures of natural length, pace, curve and jitter, and
// frames of uneven length. It draws from its own generator, so the game's own draws stay as they were.
#include <random>
#include <vector>

#include <glm/glm.hpp>

namespace player {

// A timed finger path: the press at points.front() at time 0, the release at the last point.
struct Gesture {
  std::vector<double> times;      // seconds from the press, rising
  std::vector<glm::vec2> points;  // screen pixels, origin bottom-left
  glm::vec2 At(double t) const;   // the finger at t seconds (held at either end)
  double Seconds() const { return times.empty() ? 0 : times.back(); }
};

class Human {
public:
  explicit Human(unsigned seed = 1) : rng_(seed) {}
  void Seed(unsigned seed) { rng_.seed(seed); }

  // Seconds from seeing something to the finger acting on it: about 250 ms, spread 60 ms.
  double Reaction();
  // Where a tap meant for target lands: the scatter grows with the distance the hand travels and the
  // target's speed on screen (pixels a second). dpi: the screen's dots per inch.
  glm::vec2 Aim(glm::vec2 target, float travel, float speed, float dpi);
  // A flick from `from` meant to travel `intent` (pixels) over about `seconds`: the hand turns it by a few
  // degrees (never past 12), makes it a little longer or shorter, bends it slightly, and trembles; the
  // finger still moves as it lifts, as in a real flick.
  Gesture Flick(glm::vec2 from, glm::vec2 intent, double seconds, float dpi);
  // A natural flick up the screen, the way people throw without aiming: 0.8 to 3 in long, 0.08 to 0.25 s,
  // within 12 degrees of straight up.
  Gesture NaturalFlick(glm::vec2 from, float dpi);
  // The next frame's length in seconds: 16.7 ms with jitter and now and then a long one.
  double FrameSeconds();

  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  float Normal(float s) { return s > 0 ? std::normal_distribution<float>(0, s)(rng_) : 0.0f; }
  bool Chance(float p) { return Uniform(0, 1) < p; }

private:
  std::mt19937 rng_;
};

}  // namespace player
