#pragma once
// A finger that plays a timed gesture through the engine's own input, in real time: at every frame it is
// where the hand would be at that moment, however long the frames are.
#include <optional>

#include "human.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace player {

class GestureFinger : public jp::Module {
public:
  // The gesture to play from the next frame on.
  void Play(Gesture g) { next_ = std::move(g); }
  bool busy() const { return next_.has_value() || playing_; }
  void PollInput() override {
    double now = jp::Engine::Get().unscaledTime;  // real time at the start of this frame
    if (playing_) {
      double t = now - start_;
      if (t >= gesture_.Seconds()) {
        jp::Input::PointerUp(gesture_.points.back());
        playing_ = false;
      } else {
        jp::Input::SetPointer(gesture_.At(t));
      }
    } else if (next_) {
      gesture_ = std::move(*next_);
      next_.reset();
      if (gesture_.points.empty()) return;
      jp::Input::PointerDown(gesture_.points.front());
      start_ = now;
      playing_ = true;
    }
  }

private:
  std::optional<Gesture> next_;
  Gesture gesture_;
  double start_ = 0;
  bool playing_ = false;
};

}  // namespace player
