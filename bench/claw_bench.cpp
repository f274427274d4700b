// The claw machine as players meet it, on the real scene with real physics, over seeded loads:
// - ClawPile: how many loads keep their 8 plushes and 18 balls in the case, and how many plushes sit upright.
// - ClawAimedTries: a bot that steers over the most reachable plush (the one whose head stands highest)
//   and drops; how often it wins a plush, a points ball, and what a plush costs it in tickets.
// - ClawRandomDrops: the same with the claw dropped at a random point of its range; ClawCornerDrops in the
//   range's right-hand corners, where what the claw lifts presses its neighbours against the walls.
// - ClawAimedAt/NAME: the bot aims at one plush of the catalogue in every load; how often it wins that one.
// - ClawScreenPlayer: a person who knows the case only from the screen (bench/claw_screen_player.h) goes
//   for the plush that looks most reachable; and it, like the aiming bot (ClawAimedShelf), plays from an
//   empty shelf until all eight plushes are owned.
// Every try also watches the carried prize: how far its middle hangs from the claw's axis, whether it
// sinks into the glass, a wall or the floor, and how fast the neighbours it meets move up or sideways
// (over the physics steps that moved them). The carry counters cover every try a benchmark plays, the
// shelves' too (`watched`).
// Counters are percentages and tickets; the time is what the whole run costs headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "app/component_table.h"
#include "claw_screen_player.h"
#include "claw/claw_lobby.h"
#include "claw/claw_machine.h"
#include "frame/game_manager.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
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
  Transform& Claw() { return engine.FindPath("Maquina/Riel/Carro/Cuerda/Garra")->transform(); }
  // Pays a try from a full balance; the lobby slides away.
  void Pay() {
    SecurePrefs::SetInt("numTickets", 100);
    engine.FindPath("Hud/Lobby")->GetComponent<Ctrl_MenuGancho>()->ClickGancho();
    Frames(30);
  }
  // Steers to a carriage position with the keys, exactly, and drops.
  void SteerAndDrop(glm::vec2 goal) {
    goal.x = std::clamp(goal.x, m->posXMin, m->posXMax);
    goal.y = std::clamp(goal.y, m->posYMin, m->posYMax);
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
  }
  // Waits for the verdict, watching the carry: 1 plush, 2 points ball, 3 nothing.
  int Verdict() {
    ++watch.tries;
    Tracking t;
    int v = 0;
    for (int i = 0; i < 900 && !v; ++i) {
      Frames(1);
      Observe(t);
      auto shown = [&](const char* p) { return engine.FindPath(p)->activeInHierarchy(); };
      v = shown("Hud/WinPeluche") ? 1 : shown("Hud/WinPuntos") ? 2 : shown("Hud/Lose") ? 3 : 0;
    }
    watch.carries += t.carried;
    watch.intoCase += t.deepest > 0.01f;
    watch.intoGuard += t.deepestGuard > 0.01f;
    watch.flung += t.fastest > 5;
    for (auto* p : Prizes()) watch.lost += !InCase(p);
    return v;
  }
  int Try(glm::vec2 goal) {
    Pay();
    SteerAndDrop(goal);
    return Verdict();
  }
  // The plush won at the last verdict, by its catalogue id (0: none).
  int WonId(int verdict) const { return verdict == 1 && m->pelucheCogido ? m->pelucheCogido->idPeluche : 0; }

  // What the carry looked like over every try so far.
  struct Watch {
    int tries = 0;        // tries watched
    int carries = 0;      // tries in which the claw lifted a prize
    float farthest = 0;   // metres, the carried prize's middle from the claw's axis once the fingers closed
    int intoCase = 0;     // tries whose carried prize sank more than 1 cm into the glass, a wall or the floor
                          // once drawn in
    float deepest = 0;    // metres, the deepest of those
    int intoGuard = 0;    // the same for the chute's guard (its two low walls)
    float deepestGuard = 0;
    int flung = 0;        // tries in which a neighbour within reach moved faster than 5 m/s up or sideways
                          // during the carry
    float fastest = 0;    // m/s, the fastest such neighbour
    int lost = 0;         // prizes that left the case other than by the chute
  } watch;

private:
  struct Tracking {
    bool carried = false;
    int carryFrames = 0;
    float deepest = 0, deepestGuard = 0, fastest = 0;
    long long steps = -1;  // the physics world's step count at the last frame
    std::vector<std::pair<GameObject*, glm::vec3>> last;  // every other prize where it stood last frame
  };
  // How deep (metres) a sphere sinks into a box.
  static float Sinks(glm::vec3 c, float r, const Bounds& b) {
    glm::vec3 lo = b.center - b.size * 0.5f, hi = b.center + b.size * 0.5f;
    glm::vec3 q = glm::clamp(c, lo, hi);
    if (q != c) return r - glm::distance(q, c);
    float inside = std::min({c.x - lo.x, hi.x - c.x, c.y - lo.y, hi.y - c.y, c.z - lo.z, hi.z - c.z});
    return r + inside;
  }
  void Observe(Tracking& t) {
    Transform& claw = Claw();
    Ctrl_PremioGancho* carried = m->premioCogido.get();
    if (carried && !carried->transform().IsChildOf(&claw)) carried = nullptr;
    const long long steps = PhysicsWorld::Current()->stepCount(), stepped = t.steps < 0 ? 1 : steps - t.steps;
    t.steps = steps;
    std::vector<std::pair<GameObject*, glm::vec3>> now;
    for (auto* p : Prizes())
      if (p != carried) now.push_back({p->gameObject(), p->transform().position()});
    if (carried) {
      t.carried = true;
      ++t.carryFrames;
      // The glass, the walls and the floor of the case, and the chute's guard.
      static const char* kWalls[] = {"Maquina/ParedI", "Maquina/ParedD", "Maquina/Fondo", "Maquina/Cristal",
                                     "Maquina/BordeChuteX", "Maquina/BordeChuteZ", "Maquina/Suelo"};
      glm::vec3 lo(1e9f), hi(-1e9f);
      for (Collider* c : carried->gameObject()->GetComponentsInChildren<Collider>()) {
        if (c->isTrigger) continue;
        Bounds b = c->bounds();
        lo = glm::min(lo, b.center - b.size * 0.5f);
        hi = glm::max(hi, b.center + b.size * 0.5f);
        // Once drawn in: where it lay when taken (pressed a little into the floor or a wall by the pile
        // above it) is the pile's, not the carry's.
        if (t.carryFrames <= 18) continue;
        for (const char* path : kWalls) {
          float d = Sinks(b.center, b.size.x * 0.5f, engine.FindPath(path)->GetComponent<Collider>()->bounds());
          bool guard = std::strstr(path, "Chute") != nullptr;
          (guard ? t.deepestGuard : t.deepest) = std::max(guard ? t.deepestGuard : t.deepest, d);
          (guard ? watch.deepestGuard : watch.deepest) = std::max(guard ? watch.deepestGuard : watch.deepest, d);
        }
      }
      // The fingers close about 0.3 s after the take.
      if (t.carryFrames > 18) {
        glm::vec3 mid = (lo + hi) * 0.5f, axis = claw.position();
        watch.farthest = std::max(watch.farthest, glm::length(glm::vec2(mid.x - axis.x, mid.z - axis.z)));
      }
      // Neighbours within reach of the carried prize: what it can push. (Farther ones may roll down into
      // the hole it leaves faster than 5 m/s under this gravity; that is the pile settling.)
      const glm::vec3 reachLo = lo - glm::vec3(0.3f), reachHi = hi + glm::vec3(0.3f);
      for (auto& [o, at] : now)
        for (auto& [o2, before] : t.last)
          if (o == o2 && glm::all(glm::greaterThan(before, reachLo)) && glm::all(glm::lessThan(before, reachHi))) {
            // Over the simulated time that moved it: a frame of 1/60 s holds one 0.02 s step or none.
            glm::vec3 v = (at - before) / (float(std::max(1LL, stepped)) * Time::fixedDeltaTime());
            float push = glm::length(glm::vec3(v.x, std::max(v.y, 0.0f), v.z));
            t.fastest = std::max(t.fastest, push);
            watch.fastest = std::max(watch.fastest, push);
          }
    }
    t.last = std::move(now);
  }

public:
  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  Ctrl_JuegoGancho* m = nullptr;
};

// The catalogue's plushes by id (1 to 8) as the benchmark names them, with the template each is cloned from.
struct PlushName {
  int id;
  const char* name;
  const char* look;
};
constexpr PlushName kPlushes[] = {{1, "bear", "Peluche_osito"},    {2, "rabbit", "Peluche_conejo"},
                                  {3, "cat", "Peluche_gatito"},    {4, "frog", "Peluche_rana"},
                                  {5, "panda", "Peluche_panda"},   {6, "penguin", "Peluche_pinguino"},
                                  {7, "duck", "Peluche_patito"},   {8, "octopus", "Peluche_pulpo"}};

int Runs(benchmark::State& state, const char* env = "JP_CLAW_RUNS") {
  return std::getenv(env) ? std::atoi(std::getenv(env)) : int(state.range(0));
}

void Forget() {
  for (auto& p : kPlushes) SecurePrefs::SetInt("peluche_" + std::to_string(p.id), 0);
}
std::set<std::string> Owned() {
  std::set<std::string> out;
  for (auto& p : kPlushes)
    if (SecurePrefs::GetInt("peluche_" + std::to_string(p.id), 0) == 1) out.insert(p.look);
  return out;
}

// What the carry looked like over every try the rig has played.
void CarryCounters(benchmark::State& state, const ClawRig& rig) {
  state.counters["watched"] = rig.watch.tries;
  state.counters["carries"] = rig.watch.carries;
  state.counters["carry_offset_cm"] = 100.0 * rig.watch.farthest;
  state.counters["into_case"] = rig.watch.intoCase;
  state.counters["into_case_cm"] = 100.0 * rig.watch.deepest;
  state.counters["into_guard"] = rig.watch.intoGuard;
  state.counters["into_guard_cm"] = 100.0 * rig.watch.deepestGuard;
  state.counters["flung"] = rig.watch.flung;
  state.counters["fastest_push"] = rig.watch.fastest;
  state.counters["lost"] = rig.watch.lost;
}

void Report(benchmark::State& state, const ClawRig& rig, int tries, int plush, int points) {
  state.counters["tries"] = tries;
  state.counters["plush_%"] = 100.0 * plush / tries;
  state.counters["points_%"] = 100.0 * points / tries;
  // Each try costs 5 tickets and a points ball gives 3 back.
  state.counters["tickets_per_plush"] = plush ? (5.0 * tries - 3.0 * points) / plush : 0;
  CarryCounters(state, rig);
}

// The aiming bot's pick: the plush whose head stands highest, of those not owned.
Ctrl_PremioGancho* Highest(ClawRig& rig, const std::set<int>& owned = {}) {
  Ctrl_PremioGancho* best = nullptr;
  for (auto* p : rig.Prizes())
    if (p->idPremio > 0 && !owned.count(p->idPremio) && (!best || ClawRig::Head(p).y > ClawRig::Head(best).y)) best = p;
  return best;
}

void BM_ClawPile(benchmark::State& state) {
  const int loads = Runs(state);
  for (auto _ : state) {
    ClawRig rig;
    int whole = 0, plushes = 0, upright = 0;
    int highest[9] = {};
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
      if (auto* h = Highest(rig); h && h->idPremio <= 8) ++highest[h->idPremio];
    }
    state.counters["loads"] = loads;
    state.counters["whole_pile_%"] = 100.0 * whole / loads;
    state.counters["upright_%"] = 100.0 * upright / std::max(1, plushes);
    // How often each plush ends up on top: the least and the most often of the eight.
    state.counters["on_top_min_%"] = 100.0 * *std::min_element(highest + 1, highest + 9) / loads;
    state.counters["on_top_max_%"] = 100.0 * *std::max_element(highest + 1, highest + 9) / loads;
  }
}

enum class Aim { Highest, Random, Corner };

void Tries(benchmark::State& state, Aim aim) {
  const int tries = Runs(state);
  for (auto _ : state) {
    ClawRig rig;
    int plush = 0, points = 0;
    for (int seed = 1; seed <= tries; ++seed) {
      Forget();
      rig.Load(uint32_t(1000 + seed), 3);
      glm::vec2 goal;
      if (aim == Aim::Highest) {
        goal = rig.LocalOf(ClawRig::Head(Highest(rig)));
      } else if (aim == Aim::Random) {
        goal = {Random::Range(rig.m->posXMin, rig.m->posXMax), Random::Range(rig.m->posYMin, rig.m->posYMax)};
      } else {
        goal = {rig.m->posXMax, seed % 2 ? rig.m->posYMin : rig.m->posYMax};  // by the right wall, at the glass or the back
      }
      int v = rig.Try(goal);
      plush += v == 1;
      points += v == 2;
    }
    Report(state, rig, tries, plush, points);
  }
}

void BM_ClawAimedTries(benchmark::State& s) { Tries(s, Aim::Highest); }
void BM_ClawRandomDrops(benchmark::State& s) { Tries(s, Aim::Random); }
void BM_ClawCornerDrops(benchmark::State& s) { Tries(s, Aim::Corner); }

// The aiming bot or the screen player goes for one plush in every load: how often it wins that one.
void AimedAt(benchmark::State& state, int id, bool screen) {
  const int tries = Runs(state);
  const PlushName& name = kPlushes[id - 1];
  for (auto _ : state) {
    ClawRig rig;
    ClawScreenPlayer person(rig.engine, [&] { rig.Frames(1); }, uint32_t(77 + id));
    int plush = 0, points = 0, that = 0;
    for (int seed = 1; seed <= tries; ++seed) {
      Forget();
      rig.Load(uint32_t(5000 + seed), 3);
      Ctrl_PremioGancho* target = nullptr;
      for (auto* p : rig.Prizes())
        if (p->idPremio == id) target = p;
      rig.Pay();
      if (screen) person.SteerAndDrop(target ? target->gameObject() : nullptr);
      else rig.SteerAndDrop(rig.LocalOf(ClawRig::Head(target)));
      int v = rig.Verdict();
      plush += v == 1;
      points += v == 2;
      that += rig.WonId(v) == name.id;
    }
    Report(state, rig, tries, plush, points);
    state.counters["plush_%"] = 100.0 * that / tries;
    state.counters["any_plush_%"] = 100.0 * plush / tries;
  }
}
void BM_ClawAimedAt(benchmark::State& s, int id) { AimedAt(s, id, false); }
void BM_ClawScreenAimedAt(benchmark::State& s, int id) { AimedAt(s, id, true); }

// From an empty shelf until the eight plushes are owned: tickets spent (5 a try, 3 back per ball) and tries.
struct Shelf {
  double tickets = 0, tries = 0;
  int unfinished = 0;
};
template <class PlayOne>
Shelf CompleteShelves(ClawRig& rig, int shelves, uint32_t seedBase, PlayOne play) {
  Shelf s;
  uint32_t seed = seedBase;
  for (int k = 0; k < shelves; ++k) {
    Forget();
    int tries = 0, tickets = 0;
    while (Owned().size() < 8 && tries < 400) {
      rig.Load(++seed, 3);
      int v = play();
      ++tries;
      tickets += 5 - (v == 2 ? 3 : 0);
    }
    s.unfinished += Owned().size() < 8;
    s.tickets += double(tickets) / shelves;
    s.tries += double(tries) / shelves;
  }
  return s;
}
void ShelfCounters(benchmark::State& state, const Shelf& s, int shelves) {
  state.counters["shelves"] = shelves;
  state.counters["tickets_to_complete_shelf"] = s.tickets;
  state.counters["tries_to_complete_shelf"] = s.tries;
  state.counters["unfinished_shelves"] = s.unfinished;
}

// The screen player: fresh tries at what looks most reachable, then whole shelves.
void BM_ClawScreenPlayer(benchmark::State& state) {
  const int tries = Runs(state);
  const int shelves = std::getenv("JP_CLAW_SHELVES") ? std::atoi(std::getenv("JP_CLAW_SHELVES")) : 5;
  for (auto _ : state) {
    ClawRig rig;
    ClawScreenPlayer person(rig.engine, [&] { rig.Frames(1); }, 4242);
    int plush = 0, points = 0;
    for (int seed = 1; seed <= tries; ++seed) {
      Forget();
      rig.Load(uint32_t(9000 + seed), 3);
      rig.Pay();
      person.SteerAndDrop(person.Choose({}));
      int v = rig.Verdict();
      plush += v == 1;
      points += v == 2;
    }
    Report(state, rig, tries, plush, points);
    Shelf s = CompleteShelves(rig, shelves, 20000, [&] {
      rig.Pay();
      person.SteerAndDrop(person.Choose(Owned()));
      return rig.Verdict();
    });
    ShelfCounters(state, s, shelves);
    CarryCounters(state, rig);
  }
}

// The aiming bot completing shelves: it goes for the highest plush it does not own yet.
void BM_ClawAimedShelf(benchmark::State& state) {
  const int shelves = Runs(state, "JP_CLAW_SHELVES");
  for (auto _ : state) {
    ClawRig rig;
    Shelf s = CompleteShelves(rig, shelves, 30000, [&] {
      std::set<int> owned;
      for (auto& p : kPlushes)
        if (SecurePrefs::GetInt("peluche_" + std::to_string(p.id), 0) == 1) owned.insert(p.id);
      Ctrl_PremioGancho* target = Highest(rig, owned);
      return rig.Try(target ? rig.LocalOf(ClawRig::Head(target)) : glm::vec2(0));
    });
    ShelfCounters(state, s, shelves);
    CarryCounters(state, rig);
  }
}

}  // namespace

BENCHMARK(BM_ClawPile)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ClawAimedTries)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ClawRandomDrops)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ClawCornerDrops)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
#define JP_PER_PLUSH(fn)                                                                                   \
  BENCHMARK_CAPTURE(fn, bear, 1)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);                     \
  BENCHMARK_CAPTURE(fn, rabbit, 2)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);                   \
  BENCHMARK_CAPTURE(fn, cat, 3)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);                      \
  BENCHMARK_CAPTURE(fn, frog, 4)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);                     \
  BENCHMARK_CAPTURE(fn, panda, 5)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);                    \
  BENCHMARK_CAPTURE(fn, penguin, 6)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);                  \
  BENCHMARK_CAPTURE(fn, duck, 7)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);                     \
  BENCHMARK_CAPTURE(fn, octopus, 8)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)
JP_PER_PLUSH(BM_ClawAimedAt);
JP_PER_PLUSH(BM_ClawScreenAimedAt);
BENCHMARK(BM_ClawScreenPlayer)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ClawAimedShelf)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);
