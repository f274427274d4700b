#include "platform/ui/widgets.h"

#include <cmath>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/render/rich_text.h"

namespace jp {

void Canvas::Reflect(Reflector& r) { r.Field("sortingOrder", sortingOrder); }

float Canvas::scaleFactor() {
  // The geometric mean of the two axis scales: equal for a screen of the reference aspect, a fair
  // compromise for one that is not.
  float sx = float(std::max(1, Screen::width())) / kReferenceWidth;
  float sy = float(std::max(1, Screen::height())) / kReferenceHeight;
  return std::sqrt(sx * sy);
}

glm::vec2 Canvas::referenceSize() {
  float s = scaleFactor();
  return {float(std::max(1, Screen::width())) / s, float(std::max(1, Screen::height())) / s};
}

void CanvasGroup::Reflect(Reflector& r) {
  r.Field("alpha", alpha);
  r.Field("interactable", interactable);
  r.Field("blocksRaycasts", blocksRaycasts);
}

void Graphic::Reflect(Reflector& r) {
  r.Field("color", color);
  r.Field("raycastTarget", raycastTarget);
}

void Image::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Field("sprite", sprite);
  r.Field("fillMethod", fillMethod);
  r.Field("fillAmount", fillAmount);
  r.Field("fillOrigin", fillOrigin);
  r.Field("fillClockwise", fillClockwise);
  r.Field("preserveAspect", preserveAspect);
}

void Label::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Field("text", text);
  r.Field("fontSize", fontSize);
  r.Field("alignment", alignment);
  r.Field("wrap", wrap);
  r.Field("richText", richText);
  r.Field("bold", bold);
}

std::string Label::plainText() const { return richText ? StripRichText(text) : text; }

void Button::Reflect(Reflector& r) {
  r.Field("onClick", onClick);
  r.Field("interactable", interactable);
  r.Field("targetGraphic", targetGraphic);
  r.Field("normalColor", normalColor);
  r.Field("pressedColor", pressedColor);
  r.Field("disabledColor", disabledColor);
}

void Button::Click() {
  if (!onClick.empty()) onClick.Invoke();
  // A handler may destroy the button; the listeners are copied first.
  auto listeners = listeners_;
  for (auto& f : listeners) f();
}

void BackClicks::Reflect(Reflector& r) { r.Field("button", button); }

bool BackClicks::OnBackButton() {
  Button* b = button.get();
  if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) return false;
  b->Click();
  return true;
}

bool Button::IsInteractable() const {
  if (!interactable) return false;
  for (GameObject* o = gameObject(); o; o = o->parent())
    for (auto* g : o->GetComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

void PressDelay::Reflect(Reflector& r) { r.Field("seconds", seconds); }
void PressDelay::OnEnable() { shownAt_ = Time::unscaledTimeAsDouble(); }
bool PressDelay::Open() const { return Time::unscaledTimeAsDouble() - shownAt_ >= double(seconds) - 1e-6; }

bool Button::Armed() const {
  for (GameObject* o = gameObject(); o; o = o->parent())
    for (auto* d : o->GetComponents<PressDelay>())
      if (d->isActiveAndEnabled() && !d->Open()) return false;
  return true;
}

Color Button::StateTint() const {
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

}  // namespace jp
