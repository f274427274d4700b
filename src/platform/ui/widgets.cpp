/*
 * Implements the canvas scale, text fitting, link lookup and the tests that decide whether a
 * button reacts. A label's size comes from FittedFontSize, which tries sizes through FitsAt and
 * keeps the last answer in fit_; LinkAt uses the same size to rebuild the text's layout under a
 * screen point. The interface module asks IsInteractable and Armed when a press begins and calls
 * Click on its release, while BackClicks reaches Click from the back button.
 */
#include "platform/ui/widgets.h"

#include <cmath>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/render/rich_text.h"
#include "platform/render/text_measure.h"

namespace jp {

void Canvas::Reflect(Reflector& r) { r.Field("sortingOrder", sortingOrder); }

float Canvas::scaleFactor() {
  // The geometric mean of the two axis scales: equal for a screen of the reference aspect, a fair
  // compromise for one that is not.
  float sx = float(std::max(1, Screen::width())) / kReferenceWidth;
  // Counting at least one pixel per axis keeps the scale above zero, so referenceSize can divide
  // by it.
  float sy = float(std::max(1, Screen::height())) / kReferenceHeight;
  return std::sqrt(sx * sy);
}

// One scale for both axes keeps the screen's shape, and the area stays that of 1125 x 2436. A 2250
// x 2436 screen has axis scales 2 and 1, so the factor is about 1.414 and the canvas about 1591 x
// 1723 units.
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
  r.Field("bestFit", bestFit);
  r.Field("minFontSize", minFontSize);
}

std::string Label::plainText() const { return richText ? StripRichText(text) : text; }

namespace {
// Drawn at another scale the glyphs round differently: keep a little room so the fit holds on any screen.
constexpr float kFitSlack = 0.97f;
}  // namespace

float Label::SmallestFontSize() const {
  if (!bestFit) return fontSize;
  float m = minFontSize > 0 ? minFontSize : fontSize * 0.6f;
  // A minimum above fontSize would turn the search range in FittedFontSize upside down, so
  // fontSize caps it.
  return std::min(m, fontSize);
}

bool Label::FitsAt(float size, glm::vec2 rectSize, float pixelsPerUnit) const {
  if (text.empty()) return true;
  // Measured in the pixels it is drawn at: small glyphs round to whole pixels.
  float k = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  // Only the width gives up the 3%: 200 units at 2 pixels per unit leave 388 pixels, while the
  // height is tested in full.
  float room = rectSize.x * k * kFitSlack;
  glm::vec2 m = MeasureText(LabelRuns(text, richText, bold, color, size * k), wrap ? room : 0);
  return m.x <= room + 0.01f && m.y <= rectSize.y * k + 0.01f;
}

std::string Label::LinkAt(glm::vec2 screen) const {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  glm::vec2 local;
  if (!rt || text.empty() || !richText || !ScreenPointToLocalPointInRectangle(rt, screen, nullptr, local)) return {};
  const UIRect r = rt->rect();
  const float k = Canvas::scaleFactor();
  const glm::vec2 room = r.size * k;
  const std::vector<TextRun> runs = LabelRuns(text, richText, bold, color, FittedFontSize(r.size, k) * k);
  const float wrapWidth = wrap ? std::floor(room.x) : 0;
  glm::vec2 block = MeasureText(runs, wrapWidth);
  // A wrapped block takes the whole wrap width; its rows are aligned inside it by the column given
  // to MeasureLinks.
  if (wrap) block.x = std::max(block.x, wrapWidth);
  // Relies on the order of Alignment, three columns to a row from the top: MiddleRight is 5, so
  // column 2, row 1. Reordering the enum breaks this.
  const int col = int(alignment) % 3, row = int(alignment) / 3;
  const float x0 = col == 0 ? 0 : col == 1 ? (room.x - block.x) / 2 : room.x - block.x;
  const float y0 = row == 0 ? room.y - block.y : row == 1 ? (room.y - block.y) / 2 : 0;
  const glm::vec2 p = (local - r.min) * k;
  // Local y grows upwards but the link boxes count down from the block's top. With the block's
  // bottom at 30, a height of 40 and the point at 60, the row offset is 10.
  const glm::vec2 at{p.x - x0, y0 + block.y - p.y};  // in the block, rows from its top
  for (const LinkBox& b : MeasureLinks(runs, wrapWidth, col)) {
    const float slack = 0.25f * b.size.y;
    if (at.x >= b.min.x - slack && at.x <= b.min.x + b.size.x + slack && at.y >= b.min.y - slack &&
        at.y <= b.min.y + b.size.y + slack)
      return b.link;
  }
  return {};
}

float Label::FittedFontSize(glm::vec2 rectSize, float pixelsPerUnit) const {
  if (!bestFit || text.empty()) return fontSize;
  FitMemo key{text, rectSize, pixelsPerUnit, fontSize, minFontSize, bestFit, wrap, richText, bold, 0};
  // The starting memo has bestFit false, so it matches nothing until a search has stored its
  // result.
  if (fit_.text == key.text && fit_.rect == key.rect && fit_.scale == key.scale && fit_.fontSize == key.fontSize &&
      fit_.minFontSize == key.minFontSize && fit_.wrap == key.wrap && fit_.richText == key.richText &&
      fit_.bold == key.bold && fit_.bestFit)
    return fit_.result;
  auto fits = [&](float size) { return FitsAt(size, rectSize, pixelsPerUnit); };
  // Starting from the smallest size means it is the answer when no tried size fits.
  float lo = SmallestFontSize(), hi = fontSize, best = lo;
  if (fits(hi)) {
    best = hi;
  } else {
    // Whole reference units are fine enough to see and keep the search to a few measurements.
    int a = int(std::ceil(lo)), b = int(std::floor(hi)) - 1;
    // Binary search for the largest whole size that fits, assuming that smaller sizes fit too.
    // From 48 with the default minimum (28.8) it searches 29 to 47; if 40 is the largest that
    // fits, it tries 38, 43, 40 and 41.
    while (a <= b) {
      int mid = (a + b) / 2;
      if (fits(float(mid))) {
        best = float(mid);
        a = mid + 1;
      } else {
        b = mid - 1;
      }
    }
  }
  key.result = best;
  fit_ = std::move(key);
  return best;
}

void Button::Reflect(Reflector& r) {
  r.Field("onClick", onClick);
  r.Field("interactable", interactable);
  r.Field("targetGraphic", targetGraphic);
  r.Field("normalColor", normalColor);
  r.Field("pressedColor", pressedColor);
  r.Field("disabledColor", disabledColor);
}

// Tests nothing itself: the interface module and BackClicks check that the button is active and
// interactable before calling.
void Button::Click() {
  if (!onClick.empty()) onClick.Invoke();
  // A handler may destroy the button; the listeners are copied first.
  auto listeners = listeners_;
  for (auto& f : listeners) f();
}

void BackClicks::Reflect(Reflector& r) { r.Field("button", button); }

// False lets the back press go on to others; true means it was used here.
bool BackClicks::OnBackButton() {
  Button* b = button.get();
  if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) return false;
  b->Click();
  return true;
}

bool Button::IsInteractable() const {
  if (!interactable) return false;
  // Starts at the button's own object, so a group beside the button locks it as well; disabled
  // groups are ignored.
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
  // The disabled colour wins even while the button is held down.
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

}  // namespace jp
