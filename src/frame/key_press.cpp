/*
 * Turns held keyboard keys into one simulated finger on the pointer input. Each KeyPress puts
 * itself in a shared list while enabled; PollInput walks that list, puts the finger down for the
 * first entry whose key has just gone down, and on later polls slides or lifts it. One entry holds
 * the finger at a time.
 */
#include "frame/key_press.h"

#include <algorithm>
#include <optional>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
std::vector<KeyPress*>& Registered() {
  static std::vector<KeyPress*> list;
  return list;
}
}  // namespace

void KeyPress::Reflect(Reflector& r) {
  r.Field("key", key);
  r.Field("target", target);
  r.Field("slide", slide);
  r.Field("pressAt", pressAt);
}

void KeyPress::OnEnable() {
  if (KeyFromName(key) == Key::Count)
    Debug::LogWarning("KeyPress on " + gameObject()->Path() + ": no key named \"" + key + "\"");
  Registered().push_back(this);
}

void KeyPress::OnDisable() {
  auto& l = Registered();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<KeyPress*>& KeyPress::Active() { return Registered(); }

std::optional<glm::vec2> KeyPresses::PointOf(GameObject* o) { return engine_.ScreenPointOf(o); }

void KeyPresses::PollInput() {
  const double now = Time::unscaledTimeAsDouble();
  const float dt = float(std::max(0.0, now - last_));
  last_ = now;
  const auto& presses = KeyPress::Active();
  // Compares the pointer without following it, since the component may already be destroyed.
  if (holding_ && std::find(presses.begin(), presses.end(), holding_) == presses.end()) {
    // Its object went away while held: lift the finger where it is.
    Input::PointerUp(at_);
    holding_ = nullptr;
  }
  bool held[16] = {};
  for (int k = 0; k < int(Key::Count) && k < 16; ++k) held[k] = Input::GetKey(Key(k));

  if (holding_) {
    Key k = KeyFromName(holding_->key);
    if (!held[int(k)]) {
      Input::PointerUp(at_);
      holding_ = nullptr;
    } else if (holding_->slide != glm::vec2(0)) {
      // Scaled from reference units to pixels: a slide of -600 for 0.02 s at scale factor 1.5
      // moves the finger -18 pixels.
      at_ += holding_->slide * dt * Canvas::scaleFactor();
      Input::SetPointer(at_);
    }
  } else if (!Input::GetMouseButton()) {
    for (KeyPress* p : presses) {
      Key k = KeyFromName(p->key);
      // Needs the key to go from up to down between polls, so a key held through a touch presses
      // nothing when the touch ends.
      if (k == Key::Count || !held[int(k)] || wasHeld_[int(k)]) continue;
      GameObject* t = p->target ? p->target.get() : p->gameObject();
      if (!t || !t->activeInHierarchy()) continue;
      std::optional<glm::vec2> pt;
      if (p->pressAt.x >= 0 && p->pressAt.y >= 0) pt = p->pressAt * Canvas::scaleFactor();
      else pt = PointOf(t);
      if (pt) {
        at_ = *pt;
        Input::PointerDown(at_);
        holding_ = p;
        break;
      }
    }
  }
  std::copy(std::begin(held), std::end(held), std::begin(wasHeld_));
}
