#pragma once
// The player's finger for play tests: presses through the engine's own press routing, frame by frame.
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace jp::test {

// Taps: a press at `next`, let go on the following frame.
class TapFinger : public Module {
public:
  std::optional<glm::vec2> next;
  void PollInput() override {
    if (down_) Input::PointerUp(Input::mousePosition());
    down_ = false;
    if (next) {
      Input::PointerDown(*next);
      next.reset();
      down_ = true;
    }
  }

private:
  bool down_ = false;
};

// The back button (Escape, a phone's back): pressed in the next frame's input when `due`.
class BackButton : public Module {
public:
  bool due = false;
  void PollInput() override {
    if (due) Input::PressBack();
    due = false;
  }
};

// Strokes: presses at `from`, slides to `to` over `frames` frames, and lets go.
class StrokeFinger : public Module {
public:
  struct Stroke {
    glm::vec2 from, to;
    int frames;  // from press to release
  };
  std::optional<Stroke> next;
  bool busy() const { return next.has_value() || left_ >= 0; }
  void PollInput() override {
    if (left_ == 0) {
      Input::PointerUp(stroke_.to);
      left_ = -1;
    } else if (left_ > 0) {
      float t = 1.0f - float(left_) / float(stroke_.frames);
      Input::SetPointer(glm::mix(stroke_.from, stroke_.to, t));
      --left_;
    } else if (next) {
      stroke_ = *next;
      next.reset();
      Input::PointerDown(stroke_.from);
      left_ = stroke_.frames;
    }
  }

private:
  Stroke stroke_{};
  int left_ = -1;
};

}  // namespace jp::test
