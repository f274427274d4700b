// The booths' balance, measured: every shipped booth of the build table is played headless with real
// physics through real input by four players (idle, random, decent, screen), over a run of seeds, and the
// claw machine by a player who aims at the highest plush. Prints a Markdown table of game length, points,
// tickets per game and per minute, what a plush costs at the claw, and what the screen-only player's
// natural throws do in the throwing booths (--throws: only that).
//
// With --time the table also gives what a frame of the game costs while it is played (the engine's frame
// headless, microseconds of wall time, the bot's own step left out).
//
//   balance [--seeds N] [--booth NAME[,NAME...]] [--player NAME[,NAME...]] [--throws] [--time] [--verbose]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/common/headless_game.h"
#include "../player/human.h"
#include "../player/screen_view.h"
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
  player::GestureFinger* gesture = nullptr;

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
    Kit kit{engine, *finger, *hold, nullptr, gesture};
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
      engine.Frame(bot.FrameSeconds());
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

  // Loads a booth for one natural gesture; false when it cannot be played.
  bool Begin(int index, unsigned seed) {
    Random::InitState(seed);
    std::string err;
    if (index < 0 || !engine.LoadSceneNow(index, err)) return false;
    Frames(2);
    return true;
  }
  void Play(player::Human& h, double seconds) {
    for (double t = 0; t < seconds;) {
      double dt = h.FrameSeconds();
      engine.Frame(dt);
      t += dt;
    }
  }

  // One flick from the dart in hand: a natural one up the board, or one pointed at a whole balloon as the
  // screen shows it (its length guessed from the balloon's distance on screen, of natural pace). burst:
  // balloons burst; nearAim: the pointed-at balloon or one next to it burst.
  bool Flick(int index, unsigned seed, bool pointed, int& burst, bool& nearAim) {
    if (!Begin(index, seed)) return false;
    player::ScreenView view(engine);
    player::Human h(seed * 31u + (pointed ? 7u : 3u));
    auto from = view.Centre(engine.FindPath("Booth/Dart"));
    std::vector<std::pair<GameObject*, glm::vec2>> whole;
    for (auto& s : view.DrawnUnder("Booth/Balloons"))
      if (auto p = view.WhereBody(s.object)) whole.push_back({s.object, *p});
    if (!from || whole.size() < 2) return false;
    float spacing = 1e9f;
    for (auto& a : whole)
      for (auto& c : whole)
        if (a.first != c.first) spacing = std::min(spacing, glm::distance(a.second, c.second));
    glm::vec2 aim(0);
    player::Gesture g = h.NaturalFlick(*from, view.Dpi());
    if (pointed) {
      aim = whole[size_t(h.Uniform(0, float(whole.size()) - 0.01f))].second;
      // How hard a person flicks at a balloon: in proportion to how far it stands from the dart on screen
      // (about half that distance: a guess at a typical hand, knowing nothing of how the game turns a
      // flick into a throw; 0.4 to 0.62 of it score within a few per cent of each other), with a hand's
      // large error (a log-normal third either way, before the flick's own few per cent).
      float length = 0.5f * glm::distance(aim, *from) * std::exp(h.Normal(0.3f));
      g = h.Flick(*from, glm::normalize(aim - *from) * length, h.Uniform(0.08f, 0.25f), view.Dpi());
    }
    gesture->Play(g);
    Play(h, g.Seconds() + 2.0);
    burst = 0;
    nearAim = false;
    for (auto& [o, p] : whole)
      if (!view.WhereBody(o)) {
        ++burst;
        nearAim = nearAim || glm::distance(p, aim) < 1.6f * spacing;
      }
    return true;
  }

  // One natural swipe from the skee ball in hand; resting: 10 s later the thrown ball still lies on the
  // board, neither in a hole nor fallen out.
  bool Swipe(int index, unsigned seed, bool& resting) {
    if (!Begin(index, seed)) return false;
    player::ScreenView view(engine);
    player::Human h(seed * 17u + 5u);
    GameObject* inHand = engine.FindPath("Booth/Ball");
    auto from = view.Centre(inHand);
    if (!from) return false;
    player::Gesture g = h.NaturalFlick(*from, view.Dpi());
    gesture->Play(g);
    Play(h, g.Seconds() + 10.0);
    resting = false;
    for (auto& s : view.DrawnUnder("Booth", "Ball"))
      resting = resting || glm::distance(s.at, *from) > 0.3f * view.Dpi();
    return true;
  }

  std::optional<glm::vec2> ScreenPointOf(GameObject* o) {
    Kit kit{engine, *finger, *hold, nullptr, gesture};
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

bool Listed(const std::string& list, const std::string& name) {
  return list.empty() || ("," + list + ",").find("," + name + ",") != std::string::npos;
}

// What the screen-only player's natural gestures do in the three throwing booths, each try on a fresh
// booth: how many of its flicks burst a balloon, how many swipes leave a skee ball resting on the board,
// and how often a camel race is won by the player and by one fixed drag repeated.
struct Flicks {
  int tries = 0, burst = 0, aimedTries = 0, aimedBurst = 0, swipes = 0, resting = 0;
};

void ThrowFigures(auto&& fresh, const std::vector<Row>& rows, int seeds) {
  Flicks f;
  const int n = 2 * seeds;
  for (int s = 1; s <= n; ++s)
    for (bool pointed : {false, true})
      fresh([&](Bench& b) {
        int burst = 0;
        bool nearAim = false;
        if (b.Flick(SceneManager::BuildIndexOf("Dardos"), unsigned(s), pointed, burst, nearAim)) {
          (pointed ? f.aimedTries : f.tries) += 1;
          if (pointed) f.aimedBurst += nearAim;
          else f.burst += burst > 0;
        }
      });
  for (int s = 1; s <= n; ++s)
    fresh([&](Bench& b) {
      bool resting = false;
      if (b.Swipe(SceneManager::BuildIndexOf("Skeeball"), unsigned(s), resting)) ++f.swipes, f.resting += resting;
    });
  auto wins = [](const std::vector<Game>& gs) {
    int w = 0;
    for (auto& g : gs) w += g.ended && g.points == 1;
    return gs.empty() ? 0.0 : 100.0 * w / double(gs.size());
  };
  const int camel = SceneManager::BuildIndexOf("camelRace01");
  // A share of races is read over 100 at least: over 20 it swings ten points either way. The table's own
  // races are the first of them.
  const int races = std::max(100, seeds);
  auto race = [&](const char* who, std::unique_ptr<Bot> (*make)()) {
    Row row{"camelRace01", who, {}};
    for (auto& r : rows)
      if (r.booth == row.booth && r.player == who) row = r;
    for (int s = int(row.games.size()) + 1; s <= races && make; ++s) {
      auto bot = make();
      bot->Seed(unsigned(1000 * s + camel));
      fresh([&](Bench& b) { row.games.push_back(b.Play(camel, *bot, unsigned(s), kCapSeconds)); });
    }
    return row;
  };
  Row screen = race("screen", ScreenPlayerFor("camelRace01")), fixed = race("fixed", FixedCamelDrag);
  std::printf("\nthe screen-only player's natural gestures:\n");
  if (f.tries) std::printf("- darts: %d of %d natural flicks up the board burst a balloon (%.0f %%)\n", f.burst, f.tries, 100.0 * f.burst / f.tries);
  if (f.aimedTries)
    std::printf("- darts: %d of %d flicks pointed at a balloon burst it or a neighbour (%.0f %%)\n", f.aimedBurst, f.aimedTries,
                100.0 * f.aimedBurst / f.aimedTries);
  if (f.swipes)
    std::printf("- skee-ball: %d of %d natural swipes leave a ball resting on the board away from a hole (%.0f %%)\n", f.resting,
                f.swipes, 100.0 * f.resting / f.swipes);
  if (!screen.games.empty())
    std::printf("- camel race: the screen-only player wins %.0f %% of %zu races\n", wins(screen.games), screen.games.size());
  std::printf("- camel race: a straight 1 in drag up every 6.5 s wins %.0f %% of %zu races (%.1f tickets a game)\n",
              wins(fixed.games), fixed.games.size(), Mean(fixed.games, [](const Game& g) { return double(g.tickets); }));
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 20;
  std::string only, players;
  bool verbose = false, throwsOnly = false, timed = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) seeds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--booth") && i + 1 < argc) only = argv[++i];
    else if (!std::strcmp(argv[i], "--player") && i + 1 < argc) players = argv[++i];
    else if (!std::strcmp(argv[i], "--throws")) throwsOnly = true;
    else if (!std::strcmp(argv[i], "--verbose")) verbose = true;
    else if (!std::strcmp(argv[i], "--time")) timed = true;
    else {
      std::fprintf(stderr,
                   "usage: balance [--seeds N] [--booth NAME[,NAME...]] [--player idle,random,decent,screen] [--throws] "
                   "[--time] [--verbose]\n");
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
      b.gesture = b.engine.AddModule(std::make_unique<player::GestureFinger>());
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
      if (!SceneManager::IsShipped(index) || !Listed(only, name)) continue;
      const BoothPlan* plan = nullptr;
      for (auto& p : BoothPlans())
        if (name == p.scene) plan = &p;
      if (!plan) missing.push_back(name);
      struct Player {
        const char* name;
        std::unique_ptr<Bot> (*make)();
        double cap;
      } table[] = {{"idle", IdleBot, kIdleCapSeconds}, {"random", RandomBot, kCapSeconds},
                   {"decent", plan ? plan->decent : nullptr, kCapSeconds},
                   {"screen", plan ? plan->screen : nullptr, kCapSeconds}};
      for (auto& pl : table) {
        if (!pl.make || throwsOnly || !Listed(players, pl.name)) continue;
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
    if (only.empty() && players.empty() && !throwsOnly && SceneManager::IsShipped(SceneManager::BuildIndexOf("Gancho")))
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
    std::printf("\n");
    for (const char* who : {"decent", "screen"}) {
      double lo = 1e9, hi = 0;
      for (auto& r : rows)
        if (r.player == who) lo = std::min(lo, TicketsPerMinute(r.games)), hi = std::max(hi, TicketsPerMinute(r.games));
      if (hi > 0) std::printf("%s tickets/min: %.1f to %.1f, a factor of %.2f\n", who, lo, hi, lo > 0 ? hi / lo : 0.0);
    }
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
    if (throwsOnly || (only.empty() && players.empty())) ThrowFigures(fresh, rows, seeds);
    for (auto& m : missing) std::printf("\n%s has shipped but has no decent player in bench/balance/booth_bots.cpp\n", m.c_str());
  }
  return missing.empty() ? 0 : 1;
}
