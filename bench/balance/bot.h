#pragma once
// What a balance bot has to play a booth with: the running engine, one finger that taps and strokes through
// the engine's own press routing, and the booth's controller. Bots look at the scene as a player does:
// where things are on screen and what is showing, not the controllers' counters.
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "../../tests/common/fingers.h"
#include "../player/gesture_finger.h"
#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/time.h"

namespace balance {

using Finger = jp::test::StrokeFinger;

// A finger that stays down and goes where it is told, one point a frame (the claw's joystick, a ball that
// follows the finger): `at` presses or moves, `release` lets go where the finger is.
class HoldFinger : public jp::Module {
public:
  std::optional<glm::vec2> at;
  bool release = false;
  bool holding() const { return holding_; }
  void PollInput() override {
    if (release) {
      jp::Input::PointerUp(jp::Input::mousePosition());
      release = holding_ = false;
    } else if (at) {
      if (!holding_) jp::Input::PointerDown(*at);
      else jp::Input::SetPointer(*at);
      holding_ = true;
      at.reset();
    }
  }

private:
  bool holding_ = false;
};

struct Kit {
  jp::Engine& engine;
  Finger& finger;
  HoldFinger& hold;
  Juego* booth = nullptr;
  player::GestureFinger* gesture = nullptr;  // a hand that plays timed gestures (the screen-only players)

  // Scaled seconds since the program started.
  double Now() const { return jp::Time::timeAsDouble(); }
  // Where an object shows on screen (pixels), as the press routing would find it.
  std::optional<glm::vec2> ScreenPointOf(jp::GameObject* o) const;
  // A world point through the main camera, pixels.
  glm::vec2 OnScreen(glm::vec3 world) const;
  bool Busy() const {
    return finger.busy() || hold.holding() || hold.at || hold.release || (gesture && gesture->busy());
  }
  // A press and release at p (three frames).
  void Tap(glm::vec2 p) { finger.next = Finger::Stroke{p, p, 1}; }
  // A press at from that slides to `to` over frames frames and lets go there. The frame of the release
  // does not move the pointer any more: camera drags see (frames - 1) / frames of it.
  void Drag(glm::vec2 from, glm::vec2 to, int frames) { finger.next = Finger::Stroke{from, to, frames}; }
  // Every enabled component of type T on an active object that is not being destroyed.
  template <class T>
  std::vector<T*> All() const {
    std::vector<T*> out;
    for (jp::Component* c : engine.allComponents())
      if (auto* t = dynamic_cast<T*>(c); t && t->isActiveAndEnabled() && !t->gameObject()->destroying())
        out.push_back(t);
    return out;
  }
};

// One player. Step runs once before every frame of the game. A bot draws from its own generator, so its
// choices leave the game's own draws alone.
class Bot {
public:
  virtual ~Bot() = default;
  virtual void Step(Kit& kit) = 0;
  virtual void Seed(unsigned seed) { rng_.seed(seed); }
  // The real length of the frame about to be played, seconds (the screen-only players play on uneven
  // frames, as a phone does).
  virtual double FrameSeconds() { return 1.0 / 60; }

protected:
  // Uniform in [a, b].
  float U(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  // Normal around 0 with deviation s.
  float N(float s) { return std::normal_distribution<float>(0, s)(rng_); }
  // Integer in [a, b).
  int I(int a, int b) { return std::uniform_int_distribution<int>(a, b - 1)(rng_); }

private:
  std::mt19937 rng_{1};
};

// Never touches the screen.
std::unique_ptr<Bot> IdleBot();
// Taps and strokes at random, from anywhere or from what can be thrown, a few times a second.
std::unique_ptr<Bot> RandomBot();

// A booth the benchmark plays: its scene in the build table, the decent player for it and the
// screen-only player (bench/balance/screen_players.cpp).
struct BoothPlan {
  const char* scene;
  std::unique_ptr<Bot> (*decent)();
  std::unique_ptr<Bot> (*screen)() = nullptr;
};
// The screen-only player of a booth (null when it has none).
std::unique_ptr<Bot> (*ScreenPlayerFor(const char* scene))();
// The camel race played by one fixed gesture: a straight drag of 1 in up from the ball every 6.5 s.
std::unique_ptr<Bot> FixedCamelDrag();
// Every booth with a decent player, in the order of the booth enumeration.
const std::vector<BoothPlan>& BoothPlans();

}  // namespace balance
