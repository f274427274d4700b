#pragma once
// Engine-internal: the scheduler's record of one running routine.
#include <coroutine>

#include "platform/core/routine.h"

namespace jp {

class Component;

struct RoutineState {
  enum class Wait { None, Scaled, Real, Frame };
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // the innermost awaiting coroutine, resumed next
  Component* ownerRaw = nullptr;
  Wait kind = Wait::None;
  double until = 0;
  long long frame = 0;  // frame in which the current wait began
  bool running = false, cancelled = false, done = false;
  void Resume();
  void Finish();
};

}  // namespace jp
