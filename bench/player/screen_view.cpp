/*
 * Answers questions about the game from what is drawn at the moment of the call. Path lookups end
 * in Where for an object, which turns a null object into no result, so callers need not check that
 * a path exists. ScreenView keeps nothing between calls; Track is the part with memory, fed
 * through See in order of time and read through Velocity.
 */
#include "screen_view.h"

#include <cstdlib>

#include "app/drawn_point.h"
#include "platform/core/input.h"
#include "platform/render/renderers.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace player {

std::optional<glm::vec2> ScreenView::Where(std::string_view path) const { return Where(engine_.FindPath(path)); }

std::optional<glm::vec2> ScreenView::Where(GameObject* o) const { return o ? DrawnScreenPoint(o) : std::nullopt; }

std::optional<glm::vec2> ScreenView::WhereBody(GameObject* o) const {
  if (!o) return std::nullopt;
  bool draws = false;
  for (auto* r : o->GetComponents<MeshRenderer>()) draws = draws || r->enabled();
  for (auto* r : o->GetComponents<SpriteRenderer>()) draws = draws || (r->enabled() && r->sprite);
  return draws ? Where(o) : std::nullopt;
}

std::optional<glm::vec2> ScreenView::Centre(GameObject* o) const {
  // When the object itself has no drawn point, its children are not searched.
  if (!o || !Where(o)) return std::nullopt;
  std::optional<glm::vec2> lo, hi;
  auto walk = [&](auto&& self, GameObject* g) -> void {
    if (auto p = WhereBody(g)) {
      lo = lo ? glm::min(*lo, *p) : *p;
      hi = hi ? glm::max(*hi, *p) : *p;
    }
    for (auto& ch : g->children()) self(self, ch.get());
  };
  walk(walk, o);
  if (!lo) return Where(o);
  // This is the middle of the box around the points, not their average: x values of 0, 10 and 100
  // give 50. lo and hi are set together, so testing lo covers both.
  return (*lo + *hi) * 0.5f;
}

std::vector<Sighting> ScreenView::DrawnUnder(std::string_view path, std::string_view name) const {
  std::vector<Sighting> out;
  auto look = [&](const auto& objects) {
    for (auto& ch : objects)
      if (name.empty() || ch->name() == name)
        if (auto p = Where(ch.get())) out.push_back({ch.get(), *p});
  };
  if (path.empty()) {
    look(engine_.roots());
    return out;
  }
  // Several top objects may share a name: every one that holds the path counts.
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& root : engine_.roots()) {
    // Roots are matched by name here, and a path without a slash makes the root itself the parent.
    if (root->hidden() || root->destroying() || root->name() != head) continue;
    GameObject* parent = slash == std::string_view::npos ? root.get() : root->Find(path.substr(slash + 1));
    if (parent) look(parent->children());
  }
  return out;
}

std::string ScreenView::Text(std::string_view path) const {
  GameObject* o = engine_.FindPath(path);
  if (!o || !Where(o)) return {};
  if (auto* l = o->GetComponent<Label>()) return l->text;
  if (auto* t = o->GetComponent<TextMesh>()) return t->text;
  return {};
}

std::optional<int> ScreenView::Number(std::string_view path) const {
  std::string s = Text(path);
  // Reading starts at the first digit or minus and stops at the next character that is no digit,
  // so "x 12/30" gives 12.
  size_t i = s.find_first_of("-0123456789");
  if (i == std::string::npos) return std::nullopt;
  return std::atoi(s.c_str() + i);
}

bool ScreenView::Wears(GameObject* o, std::string_view word) const {
  if (!o || !o->activeInHierarchy()) return false;
  for (auto* r : o->GetComponents<MeshRenderer>())
    if (r->enabled() && r->material.texture && r->material.texture->path.find(word) != std::string::npos) return true;
  for (auto* r : o->GetComponents<SpriteRenderer>())
    if (r->enabled() && r->sprite && r->sprite->path.find(word) != std::string::npos) return true;
  for (auto& ch : o->children())
    if (Wears(ch.get(), word)) return true;
  return false;
}

glm::vec2 ScreenView::Size() const { return {float(Screen::width()), float(Screen::height())}; }

float ScreenView::Dpi() const { return Screen::dpi(); }

void Track::See(double t, glm::vec2 p) {
  seen_.emplace_back(t, p);
  while (seen_.size() > 2 && seen_.front().first < t - 1.0) seen_.pop_front();
}

glm::vec2 Track::Velocity() const {
  if (seen_.size() < 2) return glm::vec2(0);
  const auto& last = seen_.back();
  size_t i = seen_.size() - 1;
  while (i > 0 && seen_[i - 1].first >= last.first - 0.15) --i;
  // After a gap of more than 0.15 s no earlier sighting qualifies; stepping back one still leaves
  // a pair to measure, which See guarantees by keeping two however old.
  if (i == seen_.size() - 1) i = seen_.size() - 2;
  // With x at 0, 30 and 50 seen at 0.8, 0.9 and 1.0 s, the span starts at 0.9 and gives 20 / 0.1 =
  // 200 pixels a second.
  double dt = last.first - seen_[i].first;
  return dt > 0 ? (last.second - seen_[i].second) / float(dt) : glm::vec2(0);
}

}  // namespace player
