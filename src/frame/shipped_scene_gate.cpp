/*
 * Keeps a button disabled while its scene is not in the build and answers presses on it with a
 * shake and a temporary caption. Update detects the press, Shake saves the position and caption
 * and animates, and Settle restores both, whether the routine ends normally or the object is
 * disabled midway.
 */
#include "frame/shipped_scene_gate.h"

#include <cmath>

#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/ui/install.h"
#include "platform/ui/widgets.h"
#include "text/set_text.h"

using namespace jp;

namespace {
constexpr float kShakeSeconds = 0.4f;
constexpr float kShakeAmplitude = 18;  // reference units
constexpr float kSoonSeconds = 1.5f;
constexpr const char* kSoonCode = "menu_coming_soon";

bool IsUnder(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}
}  // namespace

void ShippedSceneGate::OnEnable() {
  shipped_ = SceneManager::IsShipped(SceneManager::BuildIndexOf(scene));
  if (auto* b = GetComponent<Button>()) b->interactable = shipped_;
}

void ShippedSceneGate::OnDisable() { Settle(); }

void ShippedSceneGate::Update() {
  if (shipped_ || shaking_ || !Input::GetMouseButtonDown()) return;
  // Casts against the interface itself, since a button that is not interactable cannot be relied
  // on to report the press.
  Graphic* hit = RaycastInterface(Input::mousePosition());
  if (hit && IsUnder(hit->gameObject(), gameObject())) StartRoutine(Shake());
}

Routine ShippedSceneGate::Shake() {
  shaking_ = true;
  rest_ = transform().localPosition();
  for (auto* st : gameObject()->GetComponentsInChildren<SetText>()) {
    captionText_ = st;
    // Saved before it is overwritten, because Settle restores the caption from this copy.
    caption_ = st->textCode;
    st->textCode = kSoonCode;
    st->textChanged = false;
    break;
  }
  // Real time: the menu may stand under a stopped clock.
  float t0 = Time::unscaledTime();
  for (float t = 0; t < kShakeSeconds; t = Time::unscaledTime() - t0) {
    // The swing fades linearly to nothing: at 0.2 s of 0.4 s its limit is 9 of the 18 units.
    float x = kShakeAmplitude * std::sin(t * 50.0f) * (1 - t / kShakeSeconds);
    transform().SetLocalPosition(rest_ + glm::vec3(x, 0, 0));
    co_await NextFrame{};
  }
  transform().SetLocalPosition(rest_);
  co_await WaitForSecondsRealtime{kSoonSeconds - kShakeSeconds};
  Settle();
}

void ShippedSceneGate::Settle() {
  // Without this guard, disabling a button that never shook would move it to an unset rest_.
  if (!shaking_) return;
  shaking_ = false;
  transform().SetLocalPosition(rest_);
  if (SetText* st = captionText_.get()) {
    st->textCode = caption_;
    st->textChanged = false;
  }
  captionText_ = nullptr;
}
