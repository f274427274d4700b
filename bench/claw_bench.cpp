// The claw machine as players meet it, on the real scene with real physics, over seeded loads:
// - ClawPile: how many loads keep their 8 plushes and 18 balls in the case, and how many plushes sit upright.
// - ClawAimedTries: a bot that steers over the most reachable plush (the one whose head stands highest)
//   and drops; how often it wins a plush, a points ball, and what a plush costs it in tickets.
// - ClawRandomDrops: the same with the claw dropped at a random point of its range.
// Counters are percentages and tickets; the time is what a whole try costs headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/component_table.h"
#include "claw/claw_lobby.h"
#include "claw/claw_machine.h"
#include "frame/game_manager.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"

using namespace jp;

namespace {

constexpr double kFrame = 1.0 / 60;

class ClawRig {
public:
  ClawRig() {
    Debug::SetEcho(false);
    RegisterAllComponentTypes();
    Storage::OpenInMemory();
    SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
    Services::UseScripted();
    static_cast<ScriptedAppInfo&>(Services::App()).SetAssetsDir(std::string(JP_SOURCE_ROOT) + "/assets");
    std::string err;
    loader.LoadBuildTable(err);
    loader.Install(engine);
    RunOptions options;
    options.headless = true;
    InstallModules(engine, options);
  }
  ~ClawRig() {
    Ctrl_JuegoGancho::Instance = nullptr;
    GameManager::Instance = nullptr;
    Services::Shutdown();
    Storage::Close();
  }
  // Loads the scene with a seed and lets the pile fall in for `seconds`.
  bool Load(uint32_t seed, double seconds) {
    Random::InitState(seed);
    std::string err;
    if (!engine.LoadSceneNow(SceneManager::BuildIndexOf("Gancho"), err)) return false;
    Frames(int(seconds * 60));
    m = Ctrl_JuegoGancho::Instance.get();
    return m != nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  std::vector<Ctrl_PremioGancho*> Prizes() {
    std::vector<Ctrl_PremioGancho*> out;
    for (auto& o : engine.roots())
      if (auto* p = o->GetComponent<Ctrl_PremioGancho>(); p && o->activeSelf() && !o->destroying()) out.push_back(p);
    return out;
  }
  // Whether a prize still lies in the case: over its floor and not below it (a prize lost through a wall
  // or the floor falls for ever; one lost into the chute is gone).
  bool InCase(const Ctrl_PremioGancho* p) {
    Bounds floor = engine.FindPath("Maquina/Suelo")->GetComponent<Collider>()->bounds();
    // A few centimetres of slack: a plush leaning on a wall has its foot at the wall's face.
    glm::vec3 at = p->transform().position(), lo = floor.center - floor.size * 0.5f - 0.05f, hi = floor.center + floor.size * 0.5f + 0.05f;
    return at.x > lo.x && at.x < hi.x && at.z > lo.z && at.z < hi.z && at.y > hi.y - 0.1f;
  }
  static bool Upright(const Ctrl_PremioGancho* p) {
    return glm::dot(p->transform().rotation() * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)) > 0.8f;
  }
  // The world point of a plush the claw should come down on: the middle of its highest collider.
  static glm::vec3 Head(const Ctrl_PremioGancho* p) {
    glm::vec3 best(0, -1e9f, 0);
    for (Collider* c : p->gameObject()->GetComponentsInChildren<Collider>()) {
      Bounds b = c->bounds();
      if (b.center.y > best.y) best = b.center;
    }
    return best;
  }
  // Carriage position in its parent's space for a world point.
  glm::vec2 LocalOf(glm::vec3 world) {
    glm::vec3 l = m->goGancho->transform().parent()->InverseTransformPoint(world);
    return {l.x, l.z};
  }
  // Pays, steers to a carriage position with the keys, drops, and waits for the verdict:
  // 1 plush, 2 points ball, 3 nothing.
  int Try(glm::vec2 goal) {
    goal.x = std::clamp(goal.x, m->posXMin, m->posXMax);
    goal.y = std::clamp(goal.y, m->posYMin, m->posYMax);
    SecurePrefs::SetInt("numTickets", 100);
    engine.FindPath("Hud/Lobby")->GetComponent<Ctrl_MenuGancho>()->ClickGancho();
    Frames(30);
    Transform& carriage = m->goGancho->transform();
    // One frame's step is velMov (20) x 1/60 in these units: stop when within half a step.
    const float half = 20.0f / 60 / 2;
    for (int i = 0; i < 600; ++i) {
      glm::vec3 c = carriage.localPosition();
      float dx = goal.x - c.x, dz = goal.y - c.z;
      bool ex = std::fabs(dx) > half, ez = std::fabs(dz) > half;
      Input::SetKey(Key::D, ex && dx > 0);
      Input::SetKey(Key::A, ex && dx < 0);
      Input::SetKey(Key::W, ez && dz > 0);
      Input::SetKey(Key::S, ez && dz < 0);
      if (!ex && !ez) break;
      Frames(1);
    }
    for (Key k : {Key::D, Key::A, Key::W, Key::S}) Input::SetKey(k, false);
    Input::SetKey(Key::Space, true);
    Frames(1);
    Input::SetKey(Key::Space, false);
    for (int i = 0; i < 900; ++i) {
      Frames(1);
      auto shown = [&](const char* p) { return engine.FindPath(p)->activeInHierarchy(); };
      if (shown("Hud/WinPeluche")) return 1;
      if (shown("Hud/WinPuntos")) return 2;
      if (shown("Hud/Lose")) return 3;
    }
    return 0;
  }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  Ctrl_JuegoGancho* m = nullptr;
};

void BM_ClawPile(benchmark::State& state) {
  const int loads = std::getenv("JP_CLAW_RUNS") ? std::atoi(std::getenv("JP_CLAW_RUNS")) : int(state.range(0));
  for (auto _ : state) {
    ClawRig rig;
    int whole = 0, plushes = 0, upright = 0;
    for (int seed = 1; seed <= loads; ++seed) {
      rig.Load(uint32_t(seed), 5);
      int p = 0, b = 0;
      for (auto* prize : rig.Prizes()) {
        if (!rig.InCase(prize)) continue;
        if (prize->idPremio > 0) {
          ++p;
          upright += ClawRig::Upright(prize);
        } else {
          ++b;
        }
      }
      plushes += p;
      whole += p == 8 && b == 18;
    }
    state.counters["loads"] = loads;
    state.counters["whole_pile_%"] = 100.0 * whole / loads;
    state.counters["upright_%"] = 100.0 * upright / std::max(1, plushes);
  }
}

void Tries(benchmark::State& state, bool aim) {
  const int tries = std::getenv("JP_CLAW_RUNS") ? std::atoi(std::getenv("JP_CLAW_RUNS")) : int(state.range(0));
  for (auto _ : state) {
    ClawRig rig;
    int plush = 0, points = 0, nothing = 0;
    for (int seed = 1; seed <= tries; ++seed) {
      rig.Load(uint32_t(1000 + seed), 3);
      glm::vec2 goal;
      if (aim) {
        Ctrl_PremioGancho* best = nullptr;
        for (auto* p : rig.Prizes())
          if (p->idPremio > 0 && (!best || ClawRig::Head(p).y > ClawRig::Head(best).y)) best = p;
        goal = rig.LocalOf(ClawRig::Head(best));
      } else {
        goal = {Random::Range(rig.m->posXMin, rig.m->posXMax), Random::Range(rig.m->posYMin, rig.m->posYMax)};
      }
      int v = rig.Try(goal);
      plush += v == 1;
      points += v == 2;
      nothing += v != 1 && v != 2;
    }
    state.counters["tries"] = tries;
    state.counters["plush_%"] = 100.0 * plush / tries;
    state.counters["points_%"] = 100.0 * points / tries;
    // Each try costs 5 tickets and a points ball gives 3 back.
    state.counters["tickets_per_plush"] = plush ? (5.0 * tries - 3.0 * points) / plush : 0;
  }
}

void BM_ClawAimedTries(benchmark::State& s) { Tries(s, true); }
void BM_ClawRandomDrops(benchmark::State& s) { Tries(s, false); }

}  // namespace

BENCHMARK(BM_ClawPile)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ClawAimedTries)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ClawRandomDrops)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
