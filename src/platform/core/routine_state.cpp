/*
 * Runs coroutine routines across frames. Starting one runs it at once up to its first wait, whose
 * await_suspend parks the innermost handle in the routine's record with a frame number and, for
 * timed waits, a deadline. RunRoutines later resumes the records that are due. The engine's
 * currentRoutine_ tells a wait which record to park, so waits work only inside Resume.
 */
#include "platform/core/routine_state.h"

#include <exception>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/engine_detail.h"

namespace jp {
using engine_detail::kTimeSlack;
using engine_detail::TypeNameOf;

void RoutineState::Resume() {
  Engine& e = Engine::Get();
  // Saved and restored because a routine may start another, which nests one Resume inside the
  // other.
  RoutineState* outer = e.currentRoutine_;
  e.currentRoutine_ = this;
  running = true;
  kind = Wait::None;
  leaf.resume();
  running = false;
  e.currentRoutine_ = outer;
  if (root.done()) {
    if (root.promise().error) {
      // The error is logged and goes no further; the routine then ends like a finished one.
      try {
        std::rethrow_exception(root.promise().error);
      } catch (const std::exception& ex) {
        Debug::LogError(std::string("exception in a routine of ") + TypeNameOf(ownerRaw) + ": " + ex.what());
      } catch (...) {
        Debug::LogError(std::string("unknown exception in a routine of ") + TypeNameOf(ownerRaw));
      }
    }
    Finish();
  } else if (cancelled) {
    Finish();
  }
}

// Destroying the root frame also destroys the nested Routine objects held in it, and so their
// frames.
void RoutineState::Finish() {
  if (!done && root) root.destroy();
  root = {};
  done = true;
}

void Engine::StartRoutine(Component* owner, Routine r) {
  JP_ASSERT(owner != nullptr, "StartRoutine needs its component");
  if (!owner->owner_->activeInHierarchy_ || owner->destroying_) {
    Debug::LogWarning("routine not started: \"" + owner->owner_->Path() + "\" is inactive");
    return;
  }
  auto s = std::make_unique<RoutineState>();
  s->root = r.Release();
  if (!s->root) return;
  s->leaf = s->root;
  s->ownerRaw = owner;
  RoutineState* raw = s.get();
  routines_.push_back(std::move(s));
  raw->Resume();
}

// A running routine is only marked: its frame cannot be destroyed while it executes, so Resume
// finishes it once it suspends.
void Engine::StopRoutines(Component* owner) {
  for (auto& s : routines_) {
    if (s->done || s->ownerRaw != owner) continue;
    if (s->running)
      s->cancelled = true;
    else
      s->Finish();
  }
}

size_t Engine::routineCount() const {
  size_t n = 0;
  for (auto& s : routines_) n += !s->done;
  return n;
}

void Engine::RunRoutines() {
  // The size is taken first: routines started during the loop have already had their first run.
  // Indexing survives growth of the vector.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineState* s = routines_[i].get();
    // The frame test makes even a wait of 0 seconds last until a later frame.
    if (s->done || s->running || s->frame >= frameCount_) continue;
    bool due = false;
    switch (s->kind) {
      case RoutineState::Wait::Frame: due = true; break;
      case RoutineState::Wait::Scaled: due = scaledTime + kTimeSlack >= s->until; break;
      case RoutineState::Wait::Real: due = unscaledTime + kTimeSlack >= s->until; break;
      case RoutineState::Wait::None: due = false; break;
    }
    if (due) s->Resume();
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
}

static RoutineState& CurrentForWait() {
  RoutineState* s = Engine::Get().currentRoutine();
  JP_ASSERT(s != nullptr, "co_await of a wait outside a routine started with StartRoutine");
  return *s;
}

// Parks the running routine at h in a wait of the kind, begun this frame.
static RoutineState& Park(std::coroutine_handle<> h, RoutineState::Wait kind) {
  RoutineState& s = CurrentForWait();
  s.leaf = h;
  s.kind = kind;
  s.frame = Engine::Get().frameCount();
  return s;
}

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
  Park(h, RoutineState::Wait::Scaled).until = Engine::Get().scaledTime + seconds;
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  Park(h, RoutineState::Wait::Real).until = Engine::Get().unscaledTime + seconds;
}
void NextFrame::await_suspend(std::coroutine_handle<> h) const { Park(h, RoutineState::Wait::Frame); }

}  // namespace jp
