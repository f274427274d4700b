#include <algorithm>
#include <cmath>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/render/overlay.h"
#include "platform/render/renderers.h"
#include "platform/ui/install.h"
#include "platform/ui/register.h"
#include "platform/render/text_measure.h"
#include "platform/ui/widgets.h"

namespace jp {
namespace {

// Canvases in drawing order: sorting order, then creation order.
std::vector<Canvas*> ActiveCanvases() {
  if (!Engine::Exists()) return {};
  std::vector<Canvas*> out = Engine::Get().ActiveComponents<Canvas>();
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // A canvas nested in another is drawn as part of it.
  std::erase_if(out, [](Canvas* c) {
    for (GameObject* p = c->gameObject()->parent(); p; p = p->parent())
      if (p->GetComponent<Canvas>()) return true;
    return false;
  });
  return out;
}

struct GroupState {
  float alpha = 1;
  bool blocks = true;
};

GroupState Apply(GroupState s, const GameObject* o) {
  for (auto* g : o->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    if (!g->blocksRaycasts) s.blocks = false;
  }
  return s;
}

// Visits every active interface object in drawing order with its inherited group state.
template <class F>
void Walk(GameObject* o, GroupState s, F& f) {
  if (!o->activeInHierarchy() || o->destroying()) return;
  s = Apply(s, o);
  f(o, s);
  for (auto& ch : o->children()) Walk(ch.get(), s, f);
}

template <class F>
void WalkAll(F f) {
  for (Canvas* c : ActiveCanvases()) Walk(c->gameObject(), GroupState{}, f);
}

Button* ButtonFor(Graphic* g) {
  for (GameObject* o = g->gameObject(); o; o = o->parent()) {
    if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

class Interface : public Module, public OverlaySource {
public:
  // Labels measured their texts with fonts the run no longer needs.
  ~Interface() override { ReleaseMeasureFonts(); }
  int pressPriority() const override { return 100; }

  bool HandlePress(glm::vec2 screen) override {
    Graphic* hit = RaycastInterface(screen);
    // Beside a narrowed interface (above a banner) the 3D view still shows, dimmed by a panel's dimmer
    // as the interface is: beneath a dimmer that part takes no press either.
    if (!hit) return (screen.x < 0 || screen.x > float(Screen::width())) && TopDimmer();
    ReleasePressed();
    // A press on a button whose screen has only just opened is taken and goes nowhere.
    if (Button* b = ButtonFor(hit); b && b->IsInteractable() && b->Armed()) {
      pressed_ = b;
      b->SetPressed(true);
    }
    return true;
  }

  std::optional<glm::vec2> ScreenPointOf(GameObject* o) override { return InterfaceScreenPointOf(o); }

  // Back while a panel's dimmer covers the screen belongs to that panel alone: its own answer, or none;
  // nothing under the dimmer hears it (the screen below a countdown, the home under the consent window).
  bool HandleBack() override {
    GameObject* dimmer = TopDimmer();
    if (!dimmer) return false;
    // A dimmer with no children of its own is the backdrop of its parent, the panel.
    GameObject* panel = dimmer->children().empty() && dimmer->parent() ? dimmer->parent() : dimmer;
    Engine::Get().OfferBack(panel);
    return true;
  }

  // A release fires the pressed button when the pointer is still over it, at the end of the frame
  // whichever backend delivered it: checked during input, a window's release would land before the
  // frame's time step and a script's (or a replay's) after it, so one session would run differently.
  void EndFrame() override { CheckRelease(); }

  void CollectOverlay(std::vector<OverlayItem>& out) override {
    WalkAll([&](GameObject* o, const GroupState& s) {
      auto* rt = o->GetComponent<RectTransform>();
      if (!rt || s.alpha <= 0) return;
      glm::mat3 toScreen = rt->localToScreen();
      UIRect r = rt->rect();
      // Unit square of the rectangle to screen pixels.
      glm::mat3 unit = toScreen * glm::mat3(glm::vec3(r.size.x, 0, 0), glm::vec3(0, r.size.y, 0), glm::vec3(r.min, 1));
      glm::vec2 sizePx(glm::length(glm::vec2(unit[0])), glm::length(glm::vec2(unit[1])));
      // An item of the kind over the rectangle, its colour faded with the group.
      auto itemOf = [&](OverlayItem::Kind kind, Color color) {
        OverlayItem it;
        it.kind = kind;
        it.toScreen = unit;
        it.sizePixels = sizePx;
        it.color = color;
        it.color.a *= s.alpha;
        return it;
      };
      for (auto& c : o->components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<Image*>(c.get())) {
          OverlayItem it = itemOf(OverlayItem::Kind::Picture, Tinted(img));
          it.sprite = img->sprite;
          it.fill = img->fillMethod;
          it.fillAmount = img->fillAmount;
          it.fillOrigin = img->fillOrigin;
          it.fillClockwise = img->fillClockwise;
          if (img->preserveAspect && img->sprite && img->sprite->height() > 0 && r.size.y > 0) {
            float sa = float(img->sprite->width()) / float(img->sprite->height()), ra = r.size.x / r.size.y;
            glm::vec2 k = sa > ra ? glm::vec2(1, ra / sa) : glm::vec2(sa / ra, 1);
            it.toScreen = unit * glm::mat3(glm::vec3(k.x, 0, 0), glm::vec3(0, k.y, 0), glm::vec3((1 - k.x) / 2, (1 - k.y) / 2, 1));
            it.sizePixels = sizePx * k;
          }
          out.push_back(std::move(it));
        } else if (auto* lb = dynamic_cast<Label*>(c.get())) {
          if (lb->text.empty()) continue;
          OverlayItem it = itemOf(OverlayItem::Kind::Text, Tinted(lb));
          it.text = lb->text;
          // Fitted at the canvas's scale, so a panel that grows as it opens keeps one size for its text.
          float pxPerUnit = r.size.y > 0 ? sizePx.y / r.size.y : Canvas::scaleFactor();
          it.fontPixels = lb->FittedFontSize(r.size, Canvas::scaleFactor()) * pxPerUnit;
          it.alignment = int(lb->alignment);
          it.wrap = lb->wrap;
          it.richText = lb->richText;
          it.bold = lb->bold;
          out.push_back(std::move(it));
        } else if (auto* pb = dynamic_cast<ParticleBurst*>(c.get())) {
          pb->interfaceSpace = true;
          if (!pb->isActiveAndEnabled()) continue;
          for (int i = 0; i < pb->count; ++i) {
            glm::vec3 p;
            Color col;
            float d;
            if (!pb->Particle(i, p, col, d)) continue;
            // One metre of the burst is 100 reference units on the interface.
            float half = d * 50;
            OverlayItem it;
            it.kind = OverlayItem::Kind::Dot;
            it.toScreen = toScreen * glm::mat3(glm::vec3(2 * half, 0, 0), glm::vec3(0, 2 * half, 0),
                                               glm::vec3(p.x * 100 - half, p.y * 100 - half, 1));
            it.color = col;
            it.color.a *= s.alpha;
            out.push_back(std::move(it));
          }
        }
      }
    });
  }

  void OnObjectDeleted(GameObject* o) override {
    if (pressed_ && pressed_->gameObject() == o) pressed_ = nullptr;
  }

private:
  // A graphic's colour with the state tint of the button it shows.
  static Color Tinted(Graphic* g) {
    GameObject* o = g->gameObject();
    for (auto* b : o->GetComponents<Button>()) {
      Graphic* target = b->targetGraphic ? b->targetGraphic.get() : o->GetComponent<Graphic>();
      if (target == g) return Mul(g->color, b->StateTint());
    }
    if (GameObject* p = o->parent())
      for (auto* b : p->GetComponents<Button>())
        if (b->targetGraphic.get() == g) return Mul(g->color, b->StateTint());
    return g->color;
  }

  void ReleasePressed() {
    if (Button* b = pressed_.get()) b->SetPressed(false);
    pressed_ = nullptr;
  }

  void CheckRelease() {
    Button* b = pressed_.get();
    if (!b) return;
    if (Input::GetMouseButtonUp()) {
      // The release has to land on the same button (and it must still take presses).
      Graphic* hit = RaycastInterface(Input::mousePosition());
      bool over = hit && ButtonFor(hit) == b;
      ReleasePressed();
      if (over && b->isActiveAndEnabled() && b->IsInteractable()) b->Click();
    } else if (!Input::GetMouseButton() || !b->isActiveAndEnabled()) {
      ReleasePressed();
    }
  }

  Ref<Button> pressed_;
};

// The object's last enabled raycast target: the one drawn on top of its graphics.
Graphic* RaycastGraphicOf(GameObject* o) {
  Graphic* candidate = nullptr;
  for (auto* g : o->GetComponents<Graphic>())
    if (g->enabled() && g->raycastTarget) candidate = g;
  return candidate;
}

}  // namespace

Graphic* RaycastInterface(glm::vec2 screen) {
  Graphic* top = nullptr;
  WalkAll([&](GameObject* o, const GroupState& s) {
    if (!s.blocks) return;
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) return;
    Graphic* candidate = RaycastGraphicOf(o);
    if (candidate && RectangleContainsScreenPoint(rt, screen)) top = candidate;  // later is drawn on top
  });
  return top;
}

GameObject* TopDimmer() {
  GameObject* top = nullptr;
  const UIRect screen{{0, 0}, {float(Screen::width()), float(Screen::height())}};
  WalkAll([&](GameObject* o, const GroupState& s) {
    if (!s.blocks) return;
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) return;
    Graphic* candidate = RaycastGraphicOf(o);
    // A tap-anywhere control covers the screen too, but it is the game's own: no panel.
    if (!candidate || ButtonFor(candidate)) return;
    const UIRect r = rt->screenRect();
    if (r.min.x <= screen.min.x + 1 && r.min.y <= screen.min.y + 1 && r.max().x >= screen.max().x - 1 &&
        r.max().y >= screen.max().y - 1)
      top = o;  // later is drawn on top
  });
  return top;
}

std::optional<glm::vec2> InterfaceScreenPointOf(GameObject* o) {
  if (!o) return std::nullopt;
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt || !rt->canvas()) return std::nullopt;
  return rt->screenRect().center();
}

void InstallUi(Engine& engine, const RunOptions&) { engine.AddModule(std::make_unique<Interface>()); }

void RegisterUiTypes(ComponentRegistry& r) {
  r.Add<Canvas>("Canvas");
  r.Add<CanvasGroup>("CanvasGroup");
  r.Add<RectTransform>("RectTransform");
  r.Add<Image>("Image");
  r.Add<Label>("Label");
  r.Add<Button>("Button");
  r.Add<PressDelay>("PressDelay");
  r.Add<BackClicks>("BackClicks");
}

}  // namespace jp
