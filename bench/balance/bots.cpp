/*
 * Finds screen pixels for the bots to press, and supplies two baseline players: one does nothing,
 * the other queues a random tap or drag whenever its pause is over and the finger is free.
 */
#include "bot.h"

#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

using namespace jp;

namespace balance {

std::optional<glm::vec2> Kit::ScreenPointOf(GameObject* o) const { return engine.ScreenPointOf(o); }

glm::vec2 Kit::OnScreen(glm::vec3 world) const {
  Camera* cam = Camera::main();
  return cam ? glm::vec2(cam->WorldToScreenPoint(world)) : glm::vec2(0);
}

namespace {
class Idle : public Bot {
public:
  void Step(Kit&) override {}
};

class RandomPlayer : public Bot {
  // The argument types pick the overload: R(0, 2) yields 0 or 1, while R(0.2f, 0.6f) yields a
  // fraction.
  float R(float a, float b) { return U(a, b); }
  int R(int a, int b) { return I(a, b); }

public:
  void Step(Kit& kit) override {
    if (kit.Busy() || kit.Now() < next_) return;
    next_ = kit.Now() + R(0.2f, 0.6f);
    glm::vec2 size(Screen::width(), Screen::height());
    glm::vec2 from(R(0.0f, size.x), R(0.0f, size.y));
    // Half the strokes start on something that can be thrown (the waiting balls carry bodies).
    if (R(0, 2) == 0) {
      auto bodies = kit.All<Rigidbody>();
      // With no bodies the index range would be empty, which the integer draw does not allow; the
      // random point then stands.
      if (!bodies.empty())
        if (auto p = kit.ScreenPointOf(bodies[size_t(R(0, int(bodies.size())))]->gameObject())) from = *p;
    }
    // Offsets are in inches, scaled to pixels, and lean upwards by half an inch on average.
    glm::vec2 to = from + glm::vec2(R(-1.0f, 1.0f), R(-0.5f, 1.5f)) * Screen::dpi();
    if (R(0, 3) == 0) kit.Tap(from);
    else kit.Drag(from, to, R(2, 12));
  }

private:
  double next_ = 0;
};
}  // namespace

std::unique_ptr<Bot> IdleBot() { return std::make_unique<Idle>(); }
std::unique_ptr<Bot> RandomBot() { return std::make_unique<RandomPlayer>(); }

}  // namespace balance
