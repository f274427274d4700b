#pragma once
// The flicks a person makes, for play tests and surveys: a press, a stroke that speeds up toward its end
// with a slight curve, and a release where it ends, frame by frame.
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

namespace jp::test {

struct NaturalFlick {
  glm::vec2 from{0.0f};   // where the finger goes down, screen pixels
  float angle = 0;        // degrees from straight up, positive to the right
  float inches = 1;       // length of the stroke
  float seconds = 0.15f;  // from press to release
  float curve = 0;        // sideways bow at the middle of the stroke, inches (positive to the right)
};

// The pointer at each frame after the press, the last one being where the finger lifts; frames of
// frameSeconds on a screen of dpi dots per inch.
inline std::vector<glm::vec2> FlickPath(const NaturalFlick& f, float dpi, double frameSeconds = 1.0 / 60) {
  const int n = std::max(1, int(std::lround(f.seconds / frameSeconds)));
  const float a = glm::radians(f.angle);
  const glm::vec2 along(std::sin(a), std::cos(a)), across(along.y, -along.x);
  std::vector<glm::vec2> out;
  for (int i = 1; i <= n; ++i) {
    float s = float(i) / float(n);
    float p = s * s * (1.6f - 0.6f * s);  // speeds up, easing only a little at the very end
    out.push_back(f.from + (along * (p * f.inches) + across * (4 * s * (1 - s) * f.curve)) * dpi);
  }
  return out;
}

}  // namespace jp::test
