#pragma once
// Stand-ins for the input backend and for what lies under the overlay (the scene's press picking).
#include <deque>
#include <utility>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace jp::test {

// Plays queued pointer events, one per frame: a tap is a press in one frame and a release in the next.
class FakeInput : public Module {
public:
  void Tap(glm::vec2 p) {
    events_.push_back({p, true});
    events_.push_back({p, false});
  }
  void PollInput() override {
    if (events_.empty()) return;
    auto [p, down] = events_.front();
    events_.pop_front();
    if (down) Input::PointerDown(p);
    else Input::PointerUp(p);
  }

private:
  std::deque<std::pair<glm::vec2, bool>> events_;
};

// Takes every press that reaches it, after the interface and the overlay.
class FakeScene : public Module {
public:
  int pressPriority() const override { return 200; }
  bool HandlePress(glm::vec2) override {
    ++presses;
    return true;
  }
  int presses = 0;
};

// Plays a tap through whole frames (the press, the release, one more for the services to answer).
inline void TapAndSettle(Engine& engine, FakeInput& input, glm::vec2 p) {
  input.Tap(p);
  for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
}

}  // namespace jp::test
