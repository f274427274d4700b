// The booths' balance, measured: every shipped booth of the build table is played headless with real
// physics through real input by three players (idle, random, decent), over a run of seeds, and the claw
// machine by a player who aims at the highest plush. Prints a Markdown table of game length, points,
// tickets per game and per minute, and what a plush costs at the claw.
//
// With --time the table also gives what a frame of the game costs while it is played (the engine's frame
// headless, microseconds of wall time, the bot's own step left out).
//
//   balance [--seeds N] [--booth NAME[,NAME...]] [--time] [--verbose]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/common/headless_game.h"
#include "bot.h"
#include "claw/claw_machine.h"
#include "frame/game_manager.h"
#include "platform/core/random.h"
#include "platform/storage/prefs.h"

using namespace jp;
using namespace balance;

namespace {

constexpr double kFrame = 1.0 / 60;
// A game that has not ended by then is cut short (an idle player never ends a booth without a clock).
constexpr double kCapSeconds = 600;
constexpr double kIdleCapSeconds = 120;

const char* const kTutorials[] = {"tuto_dardos", "tuto_boxeo",   "tuto_skeeball", "tuto_disparo",
                                  "tuto_tarros", "tuto_portero", "tuto_camellos", "tuto_topos"};

struct Game {
  bool ended = false;
  double seconds = 0;
  int points = 0, tickets = 0;
  double frameSeconds = 0;  // spent in the engine's frames while the game was played
  long frames = 0;
};

struct Row {
  std::string booth, player;
  std::vector<Game> games;
};

struct Bench {
  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  Finger* finger = nullptr;
  HoldFinger* hold = nullptr;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }

  Game Play(int index, Bot& bot, unsigned seed, double cap) {
    Random::InitState(seed);
    std::string err;
    Game g;
    if (!engine.LoadSceneNow(index, err)) {
      std::fprintf(stderr, "balance: %s\n", err.c_str());
      std::exit(2);
    }
    Frames(2);
    Kit kit{engine, *finger, *hold, nullptr};
    auto booths = kit.All<Juego>();
    if (booths.empty()) {
      std::fprintf(stderr, "balance: scene %d has no booth\n", index);
      std::exit(2);
    }
    kit.booth = booths[0];
    double start = kit.Now();
    // Scaled time stops while paused: the frames are counted as well.
    for (long frames = 0; !kit.booth->terminando && kit.Now() - start < cap && frames < long(2 * cap / kFrame); ++frames) {
      // A random tap may pause the booth; the player then goes back to the game.
      if (Shown("Hud/Pause") && !kit.Busy()) {
        Tap("Hud/Pause/Continue");
        continue;
      }
      bot.Step(kit);
      const auto t0 = std::chrono::steady_clock::now();
      engine.Frame(kFrame);
      g.frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      ++g.frames;
    }
    g.ended = kit.booth->terminando;
    g.seconds = kit.Now() - start;
    g.points = kit.booth->ObtPuntos();
    // A game cut short is paid what its score would pay there; a race not finished (place -1) pays nothing.
    g.tickets = g.ended || g.points >= 0 ? kit.booth->ObtTickets() : 0;
    Frames(30);  // let the end screen settle
    return g;
  }

  std::optional<glm::vec2> ScreenPointOf(GameObject* o) {
    Kit kit{engine, *finger, *hold, nullptr};
    return kit.ScreenPointOf(o);
  }
  bool Tap(const char* path) {
    GameObject* o = engine.FindPath(path);
    auto p = o ? ScreenPointOf(o) : std::nullopt;
    if (!p) return false;
    finger->next = Finger::Stroke{*p, *p, 1};
    Frames(4);
    return true;
  }
  bool Shown(const char* path) {
    GameObject* o = engine.FindPath(path);
    return o && o->activeInHierarchy();
  }

  // One paid try at the claw: steer over the plush lying highest, drop. 0 nothing, 1 plush, 2 points ball.
  int Claw(unsigned seed) {
    Random::InitState(seed);
    SecurePrefs::SetInt("numTickets", 5);
    std::string err;
    if (!engine.LoadSceneNow(SceneManager::BuildIndexOf("Gancho"), err)) return -1;
    Frames(60);  // the pile falls in and settles
    Ctrl_JuegoGancho* m = Ctrl_JuegoGancho::Instance.get();
    if (!m || !Tap("Hud/Lobby/Jugar")) return -1;
    Frames(30);
    Ctrl_PremioGancho* target = nullptr;
    for (auto& o : engine.roots())
      if (auto* p = o->GetComponent<Ctrl_PremioGancho>(); p && p->idPremio > 0 && o->activeSelf())
        if (!target || o->transform().position().y > target->transform().position().y) target = p;
    GameObject* knob = engine.FindPath("Maquina/Joystick/Palanca");
    auto start = knob ? ScreenPointOf(knob) : std::nullopt;
    if (!target || !start) return -1;
    glm::vec3 goal = target->transform().position();
    hold->at = *start;
    Frames(1);
    for (int i = 0; i < 300; ++i) {
      glm::vec3 c = m->goGancho->transform().position();
      float dx = goal.x - c.x, dz = goal.z - c.z;
      if (std::abs(dx) < 0.05f && std::abs(dz) < 0.05f) break;
      hold->at = *start + glm::vec2(std::abs(dx) < 0.05f ? 0 : dx > 0 ? 60 : -60, std::abs(dz) < 0.05f ? 0 : dz > 0 ? 60 : -60);
      Frames(1);
    }
    hold->release = true;
    Frames(2);
    Tap("Maquina/BotonSoltar");
    for (int i = 0; i < 900; ++i) {
      Frames(1);
      if (Shown("Hud/WinPeluche")) return 1;
      if (Shown("Hud/WinPuntos")) return 2;
      if (Shown("Hud/Lose")) return 0;
    }
    return 0;
  }
};

double Mean(const std::vector<Game>& gs, auto f) {
  double s = 0;
  for (auto& g : gs) s += f(g);
  return gs.empty() ? 0 : s / double(gs.size());
}

double TicketsPerMinute(const std::vector<Game>& gs) {
  double t = 0, s = 0;
  for (auto& g : gs) t += g.tickets, s += g.seconds;
  return s > 0 ? t / (s / 60) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 20;
  std::string only;
  bool verbose = false, timed = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) seeds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--booth") && i + 1 < argc) only = argv[++i];
    else if (!std::strcmp(argv[i], "--verbose")) verbose = true;
    else if (!std::strcmp(argv[i], "--time")) timed = true;
    else {
      std::fprintf(stderr, "usage: balance [--seeds N] [--booth NAME[,NAME...]] [--time] [--verbose]\n");
      return 2;
    }
  }
  // Every game runs on a fresh engine with fresh services: nothing of one game (the physics world and
  // where its steps fall against the frames, the saved balance, a finger still down when a race was won)
  // reaches the next, so a booth's figures are the same alone and in a full run.
  auto fresh = [](auto&& play) {
    jp::test::StartHeadlessServices();
    for (const char* t : kTutorials) SecurePrefs::SetInt(t, 1);
    {
      Bench b;
      std::string err;
      if (!b.loader.LoadBuildTable(err)) {
        std::fprintf(stderr, "balance: %s\n", err.c_str());
        std::exit(2);
      }
      jp::test::InstallHeadlessBackends(b.engine, b.loader);
      b.finger = b.engine.AddModule(std::make_unique<Finger>());
      b.hold = b.engine.AddModule(std::make_unique<HoldFinger>());
      play(b);
      jp::test::StopHeadlessServices();  // while the engine its handles belong to still stands
    }
  };
  fresh([](Bench&) {});  // reads the build table
  std::vector<Row> rows;
  std::vector<std::string> missing;
  {
    // The booths stand at build indices 2 to 9, in the order of the booth enumeration.
    // Each game reads the build table afresh: keep copies, not references into it.
    for (int index = 2; index <= 9 && index < int(SceneManager::BuildTable().size()); ++index) {
      const std::string name = SceneManager::BuildTable()[size_t(index)].name;
      if (!SceneManager::IsShipped(index) || (!only.empty() && ("," + only + ",").find("," + name + ",") == std::string::npos))
        continue;
      const BoothPlan* plan = nullptr;
      for (auto& p : BoothPlans())
        if (name == p.scene) plan = &p;
      if (!plan) missing.push_back(name);
      struct Player {
        const char* name;
        std::unique_ptr<Bot> (*make)();
        double cap;
      } players[] = {{"idle", IdleBot, kIdleCapSeconds}, {"random", RandomBot, kCapSeconds},
                     {"decent", plan ? plan->decent : nullptr, kCapSeconds}};
      for (auto& pl : players) {
        if (!pl.make) continue;
        Row row{name, pl.name, {}};
        for (int s = 1; s <= seeds; ++s) {
          auto bot = pl.make();
          bot->Seed(unsigned(1000 * s + index));
          fresh([&](Bench& b) { row.games.push_back(b.Play(index, *bot, unsigned(s), pl.cap)); });
          if (verbose)
            std::fprintf(stderr, "  %s %s seed %d: %s after %.0f s, %d points, %d tickets\n", name.c_str(), pl.name, s,
                         row.games.back().ended ? "ended" : "cut short", row.games.back().seconds,
                         row.games.back().points, row.games.back().tickets);
        }
        std::fprintf(stderr, "%s %s: %.1f tickets/min\n", name.c_str(), pl.name, TicketsPerMinute(row.games));
        rows.push_back(std::move(row));
      }
    }

    int tries = 0, plush = 0, balls = 0, price = 5;
    if (only.empty() && SceneManager::IsShipped(SceneManager::BuildIndexOf("Gancho")))
      for (int s = 1; s <= seeds; ++s) {
        int v = -1;
        fresh([&](Bench& b) {
          v = b.Claw(unsigned(s));
          if (GameManager::Instance) price = GameManager::Instance->ticketsParaGancho;
        });
        if (v < 0) continue;
        ++tries;
        plush += v == 1;
        balls += v == 2;
      }

    std::printf("| booth | player | games | ended | length (s) | points | tickets/game | tickets/min |%s\n", timed ? " µs/frame |" : "");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|%s\n", timed ? "---:|" : "");
    for (auto& r : rows) {
      std::vector<Game> ended;
      for (auto& g : r.games)
        if (g.ended) ended.push_back(g);
      char length[32];
      if (ended.empty()) std::snprintf(length, sizeof length, "never ends");
      else std::snprintf(length, sizeof length, "%.0f", Mean(ended, [](const Game& g) { return g.seconds; }));
      std::printf("| %s | %s | %zu | %zu | %s | %.1f | %.1f | %.1f |", r.booth.c_str(), r.player.c_str(),
                  r.games.size(), ended.size(), length, Mean(r.games, [](const Game& g) { return double(g.points); }),
                  Mean(r.games, [](const Game& g) { return double(g.tickets); }), TicketsPerMinute(r.games));
      if (timed) {
        double seconds = 0, frames = 0;
        for (auto& g : r.games) seconds += g.frameSeconds, frames += double(g.frames);
        std::printf(" %.1f |", frames > 0 ? seconds / frames * 1e6 : 0.0);
      }
      std::printf("\n");
    }
    // The two figures the booths are tuned by: the spread of a decent player's pay across booths, and how
    // much more a decent player earns than an idle one in each.
    double lo = 1e9, hi = 0;
    for (auto& r : rows)
      if (r.player == "decent") lo = std::min(lo, TicketsPerMinute(r.games)), hi = std::max(hi, TicketsPerMinute(r.games));
    if (hi > 0) std::printf("\ndecent tickets/min: %.1f to %.1f, a factor of %.2f\n", lo, hi, lo > 0 ? hi / lo : 0.0);
    for (auto& r : rows) {
      if (r.player != "decent") continue;
      for (auto& idle : rows)
        if (idle.booth == r.booth && idle.player == "idle") {
          double d = Mean(r.games, [](const Game& g) { return double(g.tickets); });
          double i = Mean(idle.games, [](const Game& g) { return double(g.tickets); });
          if (i > 0) std::printf("%s: decent earns %.1f times what an idle player does per game\n", r.booth.c_str(), d / i);
          else std::printf("%s: an idle player earns nothing\n", r.booth.c_str());
        }
    }
    if (tries > 0) {
      double net = double(price * tries - 3 * balls);
      std::printf("\nclaw: %d tries at %d tickets, %d plushes, %d points balls (3 tickets back)", tries, price, plush, balls);
      if (plush > 0) std::printf(": a plush costs %.1f tickets\n", net / plush);
      else std::printf(": no plush won\n");
    }
    for (auto& m : missing) std::printf("\n%s has shipped but has no decent player in bench/balance/booth_bots.cpp\n", m.c_str());
  }
  return missing.empty() ? 0 : 1;
}
