#pragma once
// Sends one message to every enabled component of an object, in order, as the engine's own messages go:
// a component destroyed or disabled by an earlier one is skipped, and an exception is logged with the
// object's path instead of leaving the frame.
#include <exception>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/debug.h"
#include "platform/core/game_object.h"

namespace jp {

// Calls f(component) for each live, active and enabled component of go (null: nothing); what names the
// message in the log.
template <class F>
void SendToComponents(GameObject* go, const char* what, F f) {
  if (!go) return;
  std::vector<Ref<Component>> comps;
  for (auto& c : go->components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || c->destroying() || !c->isActiveAndEnabled()) continue;
    try {
      f(c);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("exception in ") + what + " on \"" + go->Path() + "\": " + e.what());
    } catch (...) {
      Debug::LogError(std::string("unknown exception in ") + what + " on \"" + go->Path() + "\"");
    }
  }
}

}  // namespace jp
