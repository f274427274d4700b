/*
 * Imitates a person's hand with random delays, scattered aim, timed finger paths and uneven frame
 * lengths. The draws share one generator, so a seed repeats a run only when the calls come in the
 * same order. Flick and NaturalFlick sample a Gesture at 25 moments, and Gesture::At reads between
 * them.
 */
#include "human.h"

#include <algorithm>
#include <cmath>

namespace player {

glm::vec2 Gesture::At(double t) const {
  if (points.empty()) return glm::vec2(0);
  // Past this check t lies after the first time, so the loop's first later time closes a span that
  // holds t, and u stays between 0 and 1.
  if (t <= times.front()) return points.front();
  for (size_t i = 1; i < times.size(); ++i)
    if (t < times[i]) {
      double u = (t - times[i - 1]) / std::max(1e-9, times[i] - times[i - 1]);
      return glm::mix(points[i - 1], points[i], float(u));
    }
  return points.back();
}

double Human::Reaction() { return std::clamp(0.25 + double(Normal(0.06f)), 0.13, 0.45); }

glm::vec2 Human::Aim(glm::vec2 target, float travel, float speed, float dpi) {
  // About 1 mm at rest, a few per cent of the hand's travel, and what a moving target covers in 40 ms.
  float s = dpi * 0.04f + 0.03f * travel + 0.04f * speed;
  return target + glm::vec2(Normal(s), Normal(s));
}

Gesture Human::Flick(glm::vec2 from, glm::vec2 intent, double seconds, float dpi) {
  float turn = glm::radians(std::clamp(Normal(4.0f), -12.0f, 12.0f));
  float scale = std::clamp(1 + Normal(0.08f), 0.8f, 1.2f);
  glm::vec2 v = glm::vec2(std::cos(turn) * intent.x - std::sin(turn) * intent.y,
                          std::sin(turn) * intent.x + std::cos(turn) * intent.y) * scale;
  float length = glm::length(v);
  glm::vec2 side = length > 0 ? glm::vec2(-v.y, v.x) / length : glm::vec2(0);
  float bend = Normal(0.05f) * length;
  double total = std::max(0.05, seconds * double(std::clamp(1 + Normal(0.1f), 0.8f, 1.2f)));
  Gesture g;
  // A smooth reach, cut before it slows to rest: the finger lifts still moving.
  auto reach = [](double u) { return u * u * u * (10 - 15 * u + 6 * u * u); };
  // reach(0.8) is about 0.942; dividing by it makes s end at 1, so the path still covers the whole
  // of v.
  const double cut = 0.8, full = reach(cut);
  const int n = 24;
  for (int i = 0; i <= n; ++i) {
    double u = double(i) / n;
    float s = float(reach(u * cut) / full);
    // The press lands exactly on from: the first point gets no tremble, and the bend's sine is
    // zero there.
    glm::vec2 tremble = i == 0 ? glm::vec2(0) : glm::vec2(Normal(dpi * 0.006f), Normal(dpi * 0.006f));
    g.times.push_back(u * total);
    g.points.push_back(from + v * s + side * (bend * std::sin(float(M_PI) * s)) + tremble);
  }
  return g;
}

Gesture Human::NaturalFlick(glm::vec2 from, float dpi) {
  float length = Uniform(0.8f, 3.0f) * dpi, angle = glm::radians(Uniform(-12.0f, 12.0f));
  double seconds = Uniform(0.08f, 0.25f);
  glm::vec2 v(std::sin(angle) * length, std::cos(angle) * length);
  Gesture g;
  auto reach = [](double u) { return u * u * u * (10 - 15 * u + 6 * u * u); };
  const double cut = 0.8, full = reach(cut);
  for (int i = 0; i <= 24; ++i) {
    double u = i / 24.0;
    g.times.push_back(u * seconds);
    g.points.push_back(from + v * float(reach(u * cut) / full));
  }
  return g;
}

double Human::FrameSeconds() {
  // A long frame returns before the clamp, which holds only the ordinary ones to 12 to 24 ms.
  if (Chance(0.015f)) return Uniform(0.035f, 0.09f);
  return std::clamp(1.0 / 60 + double(Normal(0.0015f)), 0.012, 0.024);
}

}  // namespace player
