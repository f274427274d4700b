#pragma once
// Interface components: the canvas, group fading, images, labels and buttons.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/render/overlay.h"
#include "platform/render/sprite.h"
#include "platform/ui/rect_transform.h"

namespace jp {

// The root of an interface layer: its rectangle is the whole screen in reference units.
class Canvas : public Component {
public:
  static constexpr float kReferenceWidth = 1125, kReferenceHeight = 2436;
  int sortingOrder = 0;  // canvases draw in this order (ties: creation order); higher is on top

  void Reflect(Reflector& r) override;
  // Screen pixels per reference unit for the current screen.
  static float scaleFactor();
  // The canvas rectangle in reference units.
  static glm::vec2 referenceSize();
};

// Fades and locks a panel with everything under it.
class CanvasGroup : public Component {
public:
  float alpha = 1;
  bool interactable = true;   // false: buttons under it do not react
  bool blocksRaycasts = true;  // false: presses pass through everything under it

  void Reflect(Reflector& r) override;
};

// Base of what is drawn in a rectangle and can take presses.
class Graphic : public Component {
public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  void Reflect(Reflector& r) override;
};

class Image : public Graphic {
public:
  std::shared_ptr<Sprite> sprite;  // null: a plain rectangle of color
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;   // 0..1, the share shown
  int fillOrigin = 0;     // horizontal 0 left 1 right; vertical 0 bottom 1 top; radial 0 bottom 1 right 2 top 3 left
  bool fillClockwise = true;
  bool preserveAspect = false;  // fit the sprite inside the rectangle without stretching

  void Reflect(Reflector& r) override;
};

class Label : public Graphic {
public:
  enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
  std::string text;
  float fontSize = 48;  // reference units
  Alignment alignment = Alignment::MiddleCenter;
  bool wrap = true;
  bool richText = true;
  bool bold = false;
  // Best fit: the text is drawn at the largest size from fontSize down to minFontSize at which it fits
  // the rectangle (wrapped where the label wraps). Text that does not fit even at minFontSize is cut at
  // the rectangle's edges; it never draws outside it.
  bool bestFit = true;
  float minFontSize = 0;  // reference units; 0 or less: 60% of fontSize

  Label() { raycastTarget = false; }
  void Reflect(Reflector& r) override;
  const std::string* ReportText() const override { return &text; }
  void SetText(std::string t) { text = std::move(t); }
  // The text with its mark-up removed.
  std::string plainText() const;
  // The smallest size the text may take (fontSize when best fit is off), in reference units.
  float SmallestFontSize() const;
  // Whether the text at `size` (reference units) fits a rectangle of rectSize reference units, measured
  // at pixelsPerUnit screen pixels per reference unit (1: in reference units).
  bool FitsAt(float size, glm::vec2 rectSize, float pixelsPerUnit = 1) const;
  // The size the text is drawn at in a rectangle of rectSize (reference units) on a screen of
  // pixelsPerUnit; remembered until the text, the rectangle, the scale or the style changes.
  float FittedFontSize(glm::vec2 rectSize, float pixelsPerUnit = 1) const;
  // The id of the <link> drawn under a screen point (pixels), or empty: where a press on the label's text
  // lands, placed as the label is drawn (fitted size, wrapping, alignment). A finger's slack around words.
  std::string LinkAt(glm::vec2 screen) const;

private:
  struct FitMemo {
    std::string text;
    glm::vec2 rect{-1, -1};
    float scale = -1;
    float fontSize = -1, minFontSize = -1;
    bool bestFit = false, wrap = false, richText = false, bold = false;
    float result = 0;
  };
  mutable FitMemo fit_;
};

// On a screen that opens over play: the buttons under it take only presses that begin once it has been
// shown (activated) for `seconds` of real time, so a tap meant for the game does not land on it.
// Earlier presses on them are taken and go nowhere.
class PressDelay : public Component {
public:
  float seconds = 0.4f;

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  // Whether a press beginning now may reach the buttons under it.
  bool Open() const;

private:
  double shownAt_ = 0;  // unscaled seconds
};

// Calls its handler when a press that began on it is released over it (the target graphic under it, or
// any raycast target on it or below it takes the press for it).
class Button : public Component {
public:
  Callback onClick;
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // tinted to show the state; default: the Graphic on this object
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.55f};

  void Reflect(Reflector& r) override;
  // Listeners added in code, called after onClick; they live as long as the button.
  void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Runs onClick and the listeners now (as a tap would).
  void Click();
  // Interactable here and in every group above.
  bool IsInteractable() const;
  // Whether a press beginning now may press it: every PressDelay on it or above it is open.
  bool Armed() const;
  bool pressed() const { return pressed_; }

  // Driven by the interface module.
  void SetPressed(bool p) { pressed_ = p; }
  // The tint the state gives its target graphic.
  Color StateTint() const;

private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

// What the back button does while this object is active: clicks `button` (the panel's close, cancel or
// continue button) as a tap would. A panel joins the back button with this one component in its scene.
// Passes the press on while the button is hidden or not interactable.
class BackClicks : public Component {
public:
  Ref<Button> button;

  bool OnBackButton() override;
  void Reflect(Reflector& r) override;
};

}  // namespace jp
