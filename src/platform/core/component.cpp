/*
 * Passes enable changes and routines on to the engine, which runs the hooks.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"

namespace jp {

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Before attachment only the flag is stored; AttachComponent reads it.
  if (owner_ && Engine::Exists()) Engine::Get().EnabledChanged(this);
}

void Component::StartRoutine(Routine r) { Engine::Get().StartRoutine(this, std::move(r)); }
void Component::StopAllRoutines() { Engine::Get().StopRoutines(this); }

}  // namespace jp
