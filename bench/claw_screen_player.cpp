#include "claw_screen_player.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_manager.h"
#include "platform/render/camera.h"

using namespace jp;

namespace {

// What the person watches: the carriage box rides over the claw's axis.
constexpr const char* kCarriage = "Maquina/Riel/Carro/Caja";
constexpr double kFrame = 1.0 / 60;
constexpr float kCarriageSpeed = 2.0f;  // m/s, as a player learns it from watching the claw move

// A drawn sphere-like part: where its middle projects and how large it looks.
struct Disc {
  glm::vec2 at;
  float radius, depth;
};

std::optional<Disc> DiscOf(const Camera& cam, const Transform& part) {
  glm::vec3 c = part.position();
  glm::vec3 s = cam.WorldToScreenPoint(c);
  if (s.z <= 0) return std::nullopt;
  float r = 0.5f * std::max({part.lossyScale().x, part.lossyScale().y, part.lossyScale().z});
  glm::vec3 edge = cam.WorldToScreenPoint(c + cam.transform().right() * r);
  return Disc{glm::vec2(s), glm::distance(glm::vec2(edge), glm::vec2(s)), s.z};
}

bool IsPlush(const GameObject* o) { return o->name().rfind("Peluche_", 0) == 0 && o->transform().Find("Cabeza"); }
bool IsBall(const GameObject* o) { return o->name() == "BolaPuntos"; }

}  // namespace

ClawScreenPlayer::ClawScreenPlayer(Engine& engine, FrameFn frame, uint32_t seed, HumanModel model)
    : engine_(engine), frame_(std::move(frame)), model_(model), human_(seed) {}

std::string ClawScreenPlayer::LookOf(const GameObject* plush) { return plush->name(); }

std::optional<Glance> ClawScreenPlayer::See(GameObject* drawn, float depthBias) {
  Camera* cam = Camera::main();
  if (!cam || !drawn || !drawn->activeInHierarchy()) return std::nullopt;
  glm::vec3 s = cam->WorldToScreenPoint(drawn->transform().position());
  if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > float(cam->pixelWidth()) || s.y > float(cam->pixelHeight()))
    return std::nullopt;
  const float px = float(model_.pixelError);
  Glance g;
  g.screen = glm::vec2(s) + glm::vec2(human_.Normal(px), human_.Normal(px));
  g.distance = s.z * (1 + depthBias);
  g.world = cam->ScreenToWorldPoint({g.screen, g.distance});
  return g;
}

std::vector<GameObject*> ClawScreenPlayer::VisiblePlushes() {
  std::vector<GameObject*> out;
  Camera* cam = Camera::main();
  if (!cam) return out;
  // Every drawn round part of the pile, to tell which heads something nearer covers.
  std::vector<std::pair<GameObject*, Disc>> parts;
  for (auto& o : engine_.roots()) {
    if (!o->activeInHierarchy() || o->destroying()) continue;
    if (IsBall(o.get())) {
      if (auto d = DiscOf(*cam, o->transform())) parts.push_back({o.get(), *d});
    } else if (IsPlush(o.get())) {
      for (const char* name : {"Cuerpo", "Cabeza"})
        if (auto d = DiscOf(*cam, *o->transform().Find(name))) parts.push_back({o.get(), *d});
    }
  }
  for (auto& o : engine_.roots()) {
    if (!o->activeInHierarchy() || o->destroying() || !IsPlush(o.get())) continue;
    auto head = DiscOf(*cam, *o->transform().Find("Cabeza"));
    if (!head) continue;
    bool hidden = std::any_of(parts.begin(), parts.end(), [&](const auto& p) {
      return p.first != o.get() && p.second.depth < head->depth &&
             glm::distance(p.second.at, head->at) < p.second.radius * 0.8f;
    });
    if (!hidden) out.push_back(o.get());
  }
  return out;
}

GameObject* ClawScreenPlayer::Choose(const std::set<std::string>& owned) {
  GameObject* best = nullptr;
  float bestY = -1e9f;
  for (GameObject* p : VisiblePlushes()) {
    if (owned.count(LookOf(p))) continue;
    auto g = See(p->transform().Find("Cabeza")->gameObject(), human_.Normal(float(model_.depthError)));
    if (g && g->world.y > bestY) best = p, bestY = g->world.y;
  }
  return best;
}

void ClawScreenPlayer::Wait(double seconds) {
  for (double t = 0; t < seconds; t += kFrame) frame_();
}

void ClawScreenPlayer::Hold(Key key, double seconds) {
  Input::SetKey(key, true);
  Wait(std::max(seconds, kFrame));
  Input::SetKey(key, false);
}

void ClawScreenPlayer::SteerAndDrop(GameObject* plush) {
  GameObject* carriage = engine_.FindPath(kCarriage);
  GameObject* head = plush ? plush->transform().Find("Cabeza")->gameObject() : nullptr;
  // How far away each looks is misjudged the same way all through the try.
  const float targetBias = human_.Normal(float(model_.depthError)), clawBias = human_.Normal(float(model_.depthError));
  std::optional<Glance> seen;
  if (head) seen = See(head, targetBias);
  const Glance target = seen.value_or(Glance{});
  Wait(human_.Reaction());  // finding the plush and reaching for the keys
  if (seen && carriage) {
    for (int axis = 0; axis < 2; ++axis) {
      const Key more = axis == 0 ? Key::Right : Key::Up, less = axis == 0 ? Key::Left : Key::Down;
      auto offset = [&]() -> std::optional<float> {
        auto claw = See(carriage, clawBias);
        if (!claw) return std::nullopt;
        return axis == 0 ? target.world.x - claw->world.x : target.world.z - claw->world.z;
      };
      // The long run: hold the arrow and let go where the claw should be once the hand has reacted.
      if (auto d = offset(); d && std::fabs(*d) > model_.goodEnough) {
        Key key = *d > 0 ? more : less;
        Input::SetKey(key, true);
        // The whole rail takes under a second; held longer, the claw stands at its end.
        for (int i = 0; i < 120; ++i) {
          frame_();
          auto now = offset();
          if (!now || (key == more ? *now : -*now) <= kCarriageSpeed * model_.anticipation) break;
        }
        Wait(human_.Reaction());
        Input::SetKey(key, false);
      }
      // Taps: look again once the claw stands, press for as long as the gap seems to need.
      for (int c = 0; c < model_.corrections; ++c) {
        Wait(human_.Reaction());
        auto d = offset();
        if (!d || std::fabs(*d) <= model_.goodEnough) break;
        double press = std::max(model_.shortestPress, std::fabs(*d) / kCarriageSpeed + double(human_.Normal(float(model_.pressSpread))));
        Hold(*d > 0 ? more : less, press);
      }
    }
  }
  Wait(human_.Reaction());
  Input::SetKey(Key::Space, true);
  frame_();
  Input::SetKey(Key::Space, false);
}
