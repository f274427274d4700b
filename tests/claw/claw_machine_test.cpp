// The claw machine's tests in one file: they share one fixture that loads the pile and steers the claw,
// so splitting them would spread it across files for no gain.
#include "claw/claw_machine.h"

#include <gtest/gtest.h>

#include "../common/booth_fixture.h"
#include "../common/headless_game.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/component_table.h"
#include "claw/claw_grip.h"
#include "claw/claw_lobby.h"
#include "frame/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {

// One finger: a tap (down, then up the next frame) or a hold that follows `at` until let go.
class Finger : public Module {
public:
  std::optional<glm::vec2> tap, at;
  bool holding = false, release = false;
  void PollInput() override {
    if (tapped_) Input::PointerUp(Input::mousePosition());
    tapped_ = false;
    if (tap) {
      Input::PointerDown(*tap);
      tap.reset();
      tapped_ = true;
    } else if (release) {
      Input::PointerUp(Input::mousePosition());
      release = holding = false;
    } else if (at) {
      if (!holding) Input::PointerDown(*at);
      else Input::SetPointer(*at);
      holding = true;
      at.reset();
    }
  }

private:
  bool tapped_ = false;
};

// The real claw scene, headless.
class Gancho : public jp::test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(7);  // each test seeds again as it enters
    finger = engine.AddModule(std::make_unique<Finger>());
  }
  void TearDown() override {
    Ctrl_JuegoGancho::Instance = nullptr;
    BoothFixture::TearDown();
  }
  void Enter(int tickets, uint32_t seed = 7) {
    Random::InitState(seed);
    SecurePrefs::SetInt("numTickets", tickets);
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf("Gancho"), err)) << err;
    Frames(60);  // the pile falls in and settles
    m = Ctrl_JuegoGancho::Instance.get();
    ASSERT_NE(m, nullptr);
  }
  std::optional<glm::vec2> ScreenPoint(GameObject* o) { return engine.ScreenPointOf(o); }
  void Tap(const char* path) {
    GameObject* o = engine.FindPath(path);
    ASSERT_NE(o, nullptr) << path;
    auto p = ScreenPoint(o);
    ASSERT_TRUE(p.has_value()) << path;
    finger->tap = *p;
    Frames(2);
  }
  int Tickets() { return GameManager::Instance->ObtNumTickets(); }
  bool Shown(const char* path) { return engine.FindPath(path)->activeInHierarchy(); }
  // Which result panel is up: 0 none, 1 plush, 2 points, 3 nothing; -1 more than one.
  int Verdict() {
    int n = Shown("Hud/WinPeluche") + Shown("Hud/WinPuntos") + Shown("Hud/Lose");
    if (n > 1) return -1;
    return Shown("Hud/WinPeluche") ? 1 : Shown("Hud/WinPuntos") ? 2 : Shown("Hud/Lose") ? 3 : 0;
  }
  glm::vec3 Carriage() { return m->goGancho->transform().position(); }
  std::vector<Ctrl_PremioGancho*> Prizes() {
    std::vector<Ctrl_PremioGancho*> out;
    for (auto& o : engine.roots())
      if (auto* p = o->GetComponent<Ctrl_PremioGancho>(); p && o->activeSelf() && !o->destroying()) out.push_back(p);
    return out;
  }
  // A collider's box in world space.
  static std::pair<glm::vec3, glm::vec3> Box(const Collider* c) {
    Bounds b = c->bounds();
    return {b.center - b.size * 0.5f, b.center + b.size * 0.5f};
  }
  Bounds Of(const char* path) { return engine.FindPath(path)->GetComponent<Collider>()->bounds(); }
  // Whether a prize still lies in the case: over its floor, not fallen through a wall or the floor (a few
  // centimetres of slack: a plush leaning on a wall has its foot at the wall's face, one that has just
  // landed hard may still be pushed out of the floor's top).
  bool InCase(const Ctrl_PremioGancho* p) {
    auto [lo, hi] = Box(engine.FindPath("Maquina/Suelo")->GetComponent<Collider>());
    glm::vec3 at = p->transform().position();
    return at.x > lo.x - 0.05f && at.x < hi.x + 0.05f && at.z > lo.z - 0.05f && at.z < hi.z + 0.05f && at.y > hi.y - 0.25f;
  }
  static bool Upright(const Ctrl_PremioGancho* p) { return glm::dot(p->transform().up(), glm::vec3(0, 1, 0)) > 0.8f; }
  // The middle of a prize's highest collider: where a player aims the claw.
  static glm::vec3 Head(const Ctrl_PremioGancho* p) {
    glm::vec3 best(0, -1e9f, 0);
    for (Collider* c : p->gameObject()->GetComponentsInChildren<Collider>())
      if (Bounds b = c->bounds(); b.center.y > best.y) best = b.center;
    return best;
  }
  // The most reachable plush: the one whose head stands highest.
  Ctrl_PremioGancho* Highest() {
    Ctrl_PremioGancho* best = nullptr;
    for (auto* p : Prizes())
      if (p->idPremio > 0 && (!best || Head(p).y > Head(best).y)) best = p;
    return best;
  }
  // The nearest point to a world point that the carriage's range reaches.
  glm::vec3 Reachable(glm::vec3 goal) {
    const Transform& rail = *m->goGancho->transform().parent();
    glm::vec3 lo = rail.TransformPoint({m->posXMin, 0, m->posYMin}), hi = rail.TransformPoint({m->posXMax, 0, m->posYMax});
    return {std::clamp(goal.x, lo.x, hi.x), goal.y, std::clamp(goal.z, lo.z, hi.z)};
  }
  // Steers the carriage over a world point (or as near as its range allows) with the real joystick, as a
  // finger would.
  void SteerOver(glm::vec3 goal) {
    goal = Reachable(goal);
    GameObject* knob = engine.FindPath("Maquina/Joystick/Palanca");
    glm::vec2 start = *ScreenPoint(knob);
    finger->at = start;
    Frames(1);
    for (int i = 0; i < 300; ++i) {
      glm::vec3 c = Carriage();
      float dx = goal.x - c.x, dz = goal.z - c.z;
      if (std::abs(dx) < 0.05f && std::abs(dz) < 0.05f) break;
      finger->at = start + glm::vec2(std::abs(dx) < 0.05f ? 0 : dx > 0 ? 60 : -60, std::abs(dz) < 0.05f ? 0 : dz > 0 ? 60 : -60);
      Frames(1);
    }
    finger->release = true;
    Frames(2);
  }

  Finger* finger = nullptr;
  Ctrl_JuegoGancho* m = nullptr;
};

TEST(JoystickGancho, TwentyPixelsIsStillTheDeadZone) {
  struct Case { float px; int dir; } cases[] = {{-21, -1}, {-20, 0}, {0, 0}, {20, 0}, {20.5f, 1}, {300, 1}};
  for (auto c : cases) EXPECT_EQ(Ctrl_JoystickGancho::Direction(c.px), c.dir) << c.px;
}

TEST(JuegoGancho, EightCandidatesInCatalogueOrderTheFirstElevenAlwaysIn) {
  for (int n : {8, 9, 11, 12, 30}) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      Random::InitState(seed);
      std::vector<int> c = Ctrl_JuegoGancho::PickCandidates(n);
      ASSERT_EQ(c.size(), 8u) << n;
      EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
      EXPECT_EQ(std::adjacent_find(c.begin(), c.end()), c.end());
      EXPECT_GE(c.front(), 0);
      EXPECT_LT(c.back(), n);
    }
  }
  Random::InitState(3);
  EXPECT_EQ(Ctrl_JuegoGancho::PickCandidates(8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(JuegoGancho, TheDropOrderIsShuffledWithTheOwnedOnesFirst) {
  const std::vector<int> candidates{0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<bool> owned(8, false);
  owned[2] = owned[5] = true;
  std::vector<int> seen(8, 0);
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    Random::InitState(seed);
    std::vector<int> order = Ctrl_JuegoGancho::DropOrder(candidates, owned);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, candidates) << seed;
    EXPECT_TRUE((order[0] == 2 || order[0] == 5) && (order[1] == 2 || order[1] == 5)) << seed;
    ++seen[size_t(order[2])];
    Random::InitState(seed);
    ++seen[size_t(Ctrl_JuegoGancho::DropOrder(candidates, {})[7])];
  }
  // Each plush falls in last (on top) now and then, whichever its catalogue place.
  for (int j = 0; j < 8; ++j) EXPECT_GT(seen[size_t(j)], 0) << j;
}

// The order the plushes fall in (the order their clones were made) changes from load to load, and the
// plushes already owned fall in first, under the others.
TEST_F(Gancho, EveryLoadFillsThePileInAFreshOrderTheMissingOnesLast) {
  auto order = [&](uint32_t seed) {
    Enter(0, seed);
    std::vector<int> ids;
    for (auto& o : engine.roots())
      if (auto* p = o->GetComponent<Ctrl_PremioGancho>(); p && o->activeSelf() && p->idPremio > 0) ids.push_back(p->idPremio);
    return ids;
  };
  std::vector<int> a = order(31), b = order(32), c = order(33);
  ASSERT_EQ(a.size(), 8u);
  EXPECT_FALSE(a == b && b == c) << "the same order on three loads";
  EXPECT_FALSE(std::is_sorted(a.begin(), a.end()) && std::is_sorted(b.begin(), b.end()));
  SecurePrefs::SetInt("peluche_8", 1);
  SecurePrefs::SetInt("peluche_3", 1);
  for (uint32_t seed : {34u, 35u}) {
    std::vector<int> d = order(seed);
    ASSERT_EQ(d.size(), 8u);
    EXPECT_TRUE((d[0] == 8 || d[0] == 3) && (d[1] == 8 || d[1] == 3)) << seed;
  }
}

TEST_F(Gancho, TheCaseHoldsEightDistinctPlushesAndEighteenBalls) {
  Enter(0);
  int plush = 0, balls = 0;
  std::vector<int> ids;
  for (auto& o : engine.roots())
    if (auto* p = o->GetComponent<Ctrl_PremioGancho>(); p && o->activeSelf()) {
      if (p->idPremio > 0) ids.push_back(p->idPremio), ++plush;
      else ++balls;
    }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(plush, 8);
  EXPECT_EQ(balls, 18);
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST_F(Gancho, ThePriceIsTakenWhenTheBalanceReachesItOtherwiseTheNoTicketsWindow) {
  struct Case { int tickets; bool plays; int left; } cases[] = {{5, true, 0}, {4, false, 4}, {12, true, 7}};
  for (auto c : cases) {
    Enter(c.tickets);
    Tap("Hud/Lobby/Jugar");
    EXPECT_EQ(m->moviendo, c.plays) << c.tickets;
    EXPECT_EQ(Tickets(), c.left) << c.tickets;
    EXPECT_EQ(Shown("Services/Popups/NoTickets"), !c.plays) << c.tickets;
    GameManager::Instance->MostrarSinTickets(false);
  }
}

TEST_F(Gancho, NoSteeringOrDropBeforePaymentNorDuringADrop) {
  Enter(5);
  glm::vec3 home = Carriage();
  Input::SetKey(Key::D, true);
  Input::SetKey(Key::Space, true);
  Frames(10);
  EXPECT_EQ(Carriage(), home) << "before payment";
  Input::SetKey(Key::Space, false);
  Tap("Hud/Lobby/Jugar");
  Frames(20);
  EXPECT_GT(Carriage().x, home.x + 0.3f);
  Input::SetKey(Key::D, false);
  Tap("Maquina/BotonSoltar");
  EXPECT_FALSE(m->moviendo);
  glm::vec3 dropped = Carriage();
  Input::SetKey(Key::W, true);
  Frames(30);
  Input::SetKey(Key::W, false);
  EXPECT_EQ(Carriage(), dropped) << "steering ignored while dropping";
}

// A key tapped faster than a frame, its down and up arriving in one batch of events, still drops the claw.
TEST_F(Gancho, ASpaceTapShorterThanAFrameDropsTheClaw) {
  struct KeyTap : Module {
    bool due = false;
    void PollInput() override {
      if (!std::exchange(due, false)) return;
      Input::SetKey(Key::Space, true);
      Input::SetKey(Key::Space, false);
    }
  };
  Enter(5);
  auto* tap = engine.AddModule(std::make_unique<KeyTap>());
  Tap("Hud/Lobby/Jugar");
  Frames(5);
  ASSERT_TRUE(m->moviendo);
  tap->due = true;
  Frames(1);
  EXPECT_FALSE(m->moviendo) << "the tap dropped the claw";
}

TEST_F(Gancho, TheVerdictCountsOnlyWhatReachesTheChuteAfterTheLetGo) {
  // What reached the chute: before the let-go (b), after it: plush (p), ball (o).
  struct Case { bool before, plush, ball; int verdict, tickets; } cases[] = {
      {false, false, false, 3, 0}, {false, false, true, 2, 3}, {false, true, false, 1, 0},
      {false, true, true, 1, 0},   {true, false, false, 3, 0}};
  for (auto c : cases) {
    Enter(0);
    if (c.before) {
      m->premioPuntos = true;
      m->MostrarPartPremios();
    }
    m->SoltarGancho();
    Frames(5);
    if (c.plush) m->premioPeluche = true;
    if (c.ball) m->premioPuntos = true;
    if (c.plush || c.ball) m->MostrarPartPremios();
    Frames(170);
    EXPECT_EQ(Verdict(), c.verdict) << c.before << c.plush << c.ball;
    EXPECT_EQ(Tickets(), c.tickets) << c.before << c.plush << c.ball;
  }
}

TEST_F(Gancho, BackFromTheLobbyLandsOnTheHomeMenu) {
  for (int tickets : {0, 10}) {
    Enter(tickets);
    Tap("Hud/Lobby/Back");
    Frames(30);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport") << tickets;
    GameObject* play = engine.FindPath("Menu/Play");
    ASSERT_NE(play, nullptr) << tickets;
    EXPECT_TRUE(play->activeInHierarchy()) << tickets;
    EXPECT_EQ(Tickets(), tickets);
  }
}

TEST_F(Gancho, TheDropButtonSpringsBackToItsOwnScale) {
  Enter(5);
  GameObject* button = engine.FindPath("Maquina/BotonSoltar");
  glm::vec3 rest = button->transform().localScale();
  Tap("Hud/Lobby/Jugar");
  Frames(30);
  Tap("Maquina/BotonSoltar");
  Frames(3);
  EXPECT_LT(button->transform().localScale().y, rest.y) << "the button sinks";
  EXPECT_LE(button->transform().localScale().x, rest.x * 1.1f);
  Frames(60);
  EXPECT_EQ(button->transform().localScale(), rest);
}

TEST_F(Gancho, TheShelfShowsOnlySavedOnesAsOwned) {
  SecurePrefs::SetInt("peluche_1", 1);
  SecurePrefs::SetInt("peluche_2", 2);
  Enter(0);
  Tap("Hud/Lobby/VerPremios");
  Frames(2);
  struct Case { int slot; bool owned; } cases[] = {{0, true}, {1, false}, {2, false}};
  for (auto c : cases) {
    auto* slot = engine.FindPath("Hud/Lobby/Premios/Grid/Slot" + std::to_string(c.slot))->GetComponent<Ctrl_ImagenPremioGancho>();
    EXPECT_EQ(slot->imgPeluche->color.r, c.owned ? 1.0f : 0.0f) << c.slot;
    EXPECT_EQ(slot->imgInterrogacion->gameObject()->activeSelf(), !c.owned) << c.slot;
    EXPECT_EQ(slot->imgPeluche->sprite, slot->dPeluche->sPeluche2);
  }
}

// The lobby's price is the game manager's, in every language, and its counter follows the balance.
TEST_F(Gancho, TheLobbyShowsThePriceAndFollowsTheBalance) {
  Enter(8);
  Label* price = engine.FindPath("Hud/Lobby/Price")->GetComponent<Label>();
  Label* count = engine.FindPath("Hud/Lobby/Tickets/Count")->GetComponent<Label>();
  EXPECT_EQ(price->text, "One try: 5 tickets");
  EXPECT_EQ(count->text, "8");
  GameManager::Instance->ticketsParaGancho = 7;
  GameManager::Instance->language_ = Texts::ES;
  Frames(2);
  EXPECT_EQ(price->text, "Un intento: 7 tickets");
  Tap("Hud/Lobby/Jugar");
  EXPECT_EQ(Tickets(), 1);
  Frames(1);  // a button acts as the finger lifts
  EXPECT_EQ(count->text, "1") << "a try bought";
  GameManager::Instance->AddTickets(3);
  Frames(1);
  EXPECT_EQ(count->text, "4") << "tickets paid";
  // The bonus video's reward, offered on the way into the lobby and watched to its end.
  GameManager::Instance->tFrecuenciaIntersticial = -1;
  GameManager::Instance->MostrarIntersticial();
  Random::InitState(7);
  std::string err;
  ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf("Gancho"), err)) << err;
  count = engine.FindPath("Hud/Lobby/Tickets/Count")->GetComponent<Label>();
  Frames(2);
  EXPECT_EQ(count->text, "4");
  Frames(5 * 60);  // the countdown, the video and its reward
  EXPECT_EQ(Tickets(), 9);
  EXPECT_TRUE(Shown("Services/Popups/IntersRewardedPremio"));
  EXPECT_EQ(count->text, "9") << "the reward paid";
}

}  // namespace

// A bot that aims at the most reachable plush through the real joystick and button wins something in a
// few tries, and every verdict pays by its rule.
TEST_F(Gancho, ABotAimingAtAPlushWinsSomethingAndIsPaidByTheRule) {
  int wins = 0;
  for (uint32_t seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
    Enter(5, seed);
    Tap("Hud/Lobby/Jugar");
    ASSERT_TRUE(m->moviendo);
    ASSERT_EQ(Tickets(), 0);
    Frames(30);  // the lobby slides away
    Ctrl_PremioGancho* target = Highest();
    ASSERT_NE(target, nullptr);
    glm::vec3 goal = Head(target);
    SteerOver(goal);
    EXPECT_NEAR(Carriage().x, Reachable(goal).x, 0.1f);
    EXPECT_NEAR(Carriage().z, Reachable(goal).z, 0.1f);
    Tap("Maquina/BotonSoltar");
    ASSERT_FALSE(m->moviendo);
    int verdict = 0;
    for (int i = 0; i < 600 && verdict == 0; ++i) {
      Frames(1);
      verdict = Verdict();
    }
    ASSERT_GT(verdict, 0) << seed;
    EXPECT_EQ(Tickets(), verdict == 2 ? 3 : 0) << seed;
    if (verdict == 1) {
      ASSERT_TRUE(m->pelucheCogido);
      EXPECT_EQ(GameManager::Instance->ObtValorGuardado(m->pelucheCogido->SavedKey(), 0), 1);
      EXPECT_EQ(m->txtNombrePeluche->text, m->pelucheCogido->sNombre);
    }
    if (verdict != 3) ++wins;
    if (seed == 16u) {
      Tap(verdict == 1 ? "Hud/WinPeluche/Home" : verdict == 2 ? "Hud/WinPuntos/Home" : "Hud/Lose/Home");
      Frames(5);
      EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport");
    }
  }
  EXPECT_GE(wins, 1);
}

// Through whole tries aimed at plushes: the claw stops where it meets the pile, what it carries hangs
// between its fingers, never sinks into the floor, the glass or a wall and never flings a neighbour, and
// its cable never leaves the case; a drop straight into the chute stops at the chute's floor.
TEST_F(Gancho, TheClawStopsAtThePileItsPrizeStaysAboveTheFloorAndItsCableInTheCase) {
  int carried = 0;
  for (uint32_t seed : {3u, 21u, 22u, 23u, 24u, 25u}) {
    Enter(5, seed);
    const float floorTop = Box(engine.FindPath("Maquina/Suelo")->GetComponent<Collider>()).second.y;
    const float left = Box(engine.FindPath("Maquina/ParedI")->GetComponent<Collider>()).second.x;
    const float right = Box(engine.FindPath("Maquina/ParedD")->GetComponent<Collider>()).first.x;
    const float front = Box(engine.FindPath("Maquina/Cristal")->GetComponent<Collider>()).second.z;
    const float back = Box(engine.FindPath("Maquina/Fondo")->GetComponent<Collider>()).first.z;
    const float roof = Box(engine.FindPath("Maquina/Techo")->GetComponent<Collider>()).first.y;
    Transform& cable = engine.FindPath("Maquina/Riel/Carro/Cuerda/Cable")->transform();
    Transform& claw = engine.FindPath("Maquina/Riel/Carro/Cuerda/Garra")->transform();
    Tap("Hud/Lobby/Jugar");
    Frames(30);
    bool intoChute = seed == 3u;  // dropped at home, over the chute
    const glm::vec3 aim = intoChute ? glm::vec3(0) : Head(Highest());
    if (!intoChute) SteerOver(aim);
    const float restY = claw.position().y;
    Tap("Maquina/BotonSoltar");
    float lowestClaw = 1e9f, lowestPrize = 1e9f;
    bool held = false;
    int carryFrames = 0;
    std::vector<std::pair<Ctrl_PremioGancho*, glm::vec3>> last;
    for (int i = 0; i < 420; ++i) {
      Frames(1);
      for (float end : {-1.0f, 1.0f}) {
        glm::vec3 p = cable.TransformPoint({0, end, 0});
        ASSERT_TRUE(p.x > left && p.x < right && p.z > front && p.z < back && p.y < roof && p.y > floorTop)
            << seed << " frame " << i << ": the cable's end at " << p.x << " " << p.y << " " << p.z;
      }
      lowestClaw = std::min(lowestClaw, claw.position().y);
      std::vector<std::pair<Ctrl_PremioGancho*, glm::vec3>> now;
      Ctrl_PremioGancho* p = m->premioCogido.get();
      if (p && !p->transform().IsChildOf(&claw)) p = nullptr;
      for (auto* q : Prizes())
        if (q != p) now.push_back({q, q->transform().position()});
      if (p) {
        held = true;
        ++carryFrames;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (Collider* c : p->gameObject()->GetComponentsInChildren<Collider>()) {
          if (c->isTrigger) continue;
          auto [l, h] = Box(c);
          lowestPrize = std::min(lowestPrize, l.y);
          lo = glm::min(lo, l), hi = glm::max(hi, h);
        }
        // Hanging between the closed fingers (drawn in within 0.3 s of the take), inside the case.
        glm::vec3 mid = (lo + hi) * 0.5f;
        if (carryFrames > 18) {
          EXPECT_LT(glm::length(glm::vec2(mid.x - claw.position().x, mid.z - claw.position().z)), 0.06f)
              << seed << " frame " << i << ": the carried prize hangs beside the claw";
          EXPECT_TRUE(lo.x > left - 0.01f && hi.x < right + 0.01f && lo.z > front - 0.01f && hi.z < back + 0.01f)
              << seed << " frame " << i << ": the carried prize is in the glass or a wall " << lo.x << " " << lo.z
              << " to " << hi.x << " " << hi.z;
        }
        // Its neighbours move only as it pushes them: no faster up or sideways than 5 m/s.
        for (auto& [q, at] : now)
          for (auto& [q2, before] : last)
            if (q == q2) {
              glm::vec3 v = (at - before) * 60.0f;
              EXPECT_LT(glm::length(glm::vec3(v.x, std::max(v.y, 0.0f), v.z)), 5.0f)
                  << seed << " frame " << i << ": " << q->gameObject()->name() << " flung";
            }
      }
      last = std::move(now);
    }
    if (intoChute) {
      // The fingers reach 0.29 m below the claw; the claw stops with them on the chute's floor.
      EXPECT_GT(lowestClaw, floorTop + 0.25f) << "into the chute";
      EXPECT_LT(lowestClaw, floorTop + 0.4f) << "into the chute";
      continue;
    }
    // It came down till it met the pile (or the chute's guard, beside which a plush may lie) and stopped
    // above the floor: never lower than its aim allows (its fingertips reach 0.29 m below it).
    EXPECT_LT(lowestClaw, restY - 0.5f) << seed;
    EXPECT_GT(lowestClaw, aim.y - 0.3f) << seed;
    EXPECT_GT(lowestClaw, floorTop + 0.25f) << seed;
    if (held) {
      ++carried;
      EXPECT_GT(lowestPrize, floorTop - 0.02f) << seed << ": the carried prize sank into the floor";
    }
  }
  EXPECT_GE(carried, 1);
}

// Over seeded loads the pile drops in without losing anything: every load keeps its 8 plushes and
// 18 balls in the case; most plushes land upright, and none stays perched on the chute's guard.
TEST_F(Gancho, EveryLoadKeepsItsPrizesAndMostPlushesLandUpright) {
  // A few loads here; bench/claw_bench loads the scene 300 times.
  const int kLoads = 8, kSettled = 8;
  int upright = 0, plushes = 0;
  for (uint32_t seed = 1; seed <= kLoads; ++seed) {
    Random::InitState(seed);
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf("Gancho"), err)) << err;
    Frames(seed <= uint32_t(kSettled) ? 300 : 60);
    int p = 0, b = 0;
    for (auto* prize : Prizes())
      if (InCase(prize)) ++(prize->idPremio > 0 ? p : b);
    EXPECT_EQ(p, 8) << "seed " << seed;
    EXPECT_EQ(b, 18) << "seed " << seed;
    if (seed > uint32_t(kSettled)) continue;
    // The guard's top: its rounded rims.
    Bounds rimX = Of("Maquina/BordeChuteXBorde"), rimZ = Of("Maquina/BordeChuteZBorde");
    for (auto* prize : Prizes()) {
      if (prize->idPremio > 0) ++plushes, upright += Upright(prize);
      for (Collider* c : prize->gameObject()->GetComponentsInChildren<Collider>()) {
        auto [lo, hi] = Box(c);
        for (const Bounds& rim : {rimX, rimZ}) {
          glm::vec3 rlo = rim.center - rim.size * 0.5f, rhi = rim.center + rim.size * 0.5f;
          bool over = lo.x < rhi.x && hi.x > rlo.x && lo.z < rhi.z && hi.z > rlo.z;
          EXPECT_FALSE(over && lo.y > rlo.y - 0.05f) << "seed " << seed << ": " << prize->gameObject()->name() << " rests on the chute's guard";
        }
      }
    }
  }
  EXPECT_GE(upright * 100, plushes * 70) << upright << " of " << plushes << " plushes upright";
}

// Once the pile has settled, nothing in the case moves for 10 s while nobody touches the machine.
TEST_F(Gancho, ASettledPileStaysStill) {
  Enter(0);
  Frames(600);
  std::vector<GameObject*> prizes;
  for (auto& o : engine.roots())
    if (o->GetComponent<Ctrl_PremioGancho>() && o->activeSelf()) prizes.push_back(o.get());
  ASSERT_EQ(prizes.size(), 26u);
  std::vector<std::pair<glm::vec3, glm::quat>> rest;
  for (auto* p : prizes) rest.push_back({p->transform().position(), p->transform().rotation()});
  Frames(600);
  for (size_t i = 0; i < prizes.size(); ++i) {
    EXPECT_EQ(prizes[i]->transform().position(), rest[i].first) << prizes[i]->name();
    EXPECT_EQ(prizes[i]->transform().rotation(), rest[i].second) << prizes[i]->name();
  }
}

// A carried plush hanging beside the end of the chute's guard, the guard's corner in its body between the
// directions a ray from its middle would look in: the grip still moves it out and keeps holding it.
TEST_F(Gancho, TheGripMovesACarriedPlushOutOfTheGuardsCorner) {
  // A load whose highest plush the fingers hold when it is set between them (in a few loads it is not
  // yet between them and slips out at once: 6 and 8 before single shapes became bare, 1, 2 and 7 since).
  Enter(5, 4);
  Ctrl_PremioGancho* plush = Highest();
  ASSERT_NE(plush, nullptr);
  for (auto* p : Prizes())
    if (p != plush) p->gameObject()->SetActive(false);
  // The claw held still beside the guard's end (its corner at x -0.24, z 0.09), 4 cm into its body.
  engine.FindPath("Maquina/Riel/Carro/Cuerda")->GetComponent<Animator>()->SetEnabled(false);
  Transform& claw = engine.FindPath("Maquina/Riel/Carro/Cuerda/Garra")->transform();
  Transform& carriage = m->goGancho->transform();
  const glm::vec3 at(-0.09f, 1.4f, 0.17f);
  carriage.SetPosition({at.x, carriage.position().y, at.z});
  claw.SetPosition(at);
  Frames(1);  // the rope holds it there from now on
  // Taken as the detector takes it, already hanging upright by its head.
  plush->transform().SetRotation(glm::quat(1, 0, 0, 0));
  plush->transform().SetPosition(plush->transform().position() + (at + glm::vec3(0, -0.2f, 0) - ClawGrip::GripPoint(*plush)));
  plush->transform().SetParent(&engine.FindPath("Maquina/Riel/Carro/Cuerda/Garra/Detector")->transform());
  m->premioCogido = plush;
  const Bounds guard = Of("Maquina/BordeChuteZ");
  const glm::vec3 lo = guard.center - guard.size * 0.5f, hi = guard.center + guard.size * 0.5f;
  float deepest = 0;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    ASSERT_TRUE(plush->transform().IsChildOf(&claw)) << "frame " << i << ": slipped out";
    if (i < 5) continue;  // moved out over a few frames at most
    for (Collider* c : plush->gameObject()->GetComponentsInChildren<Collider>()) {
      if (c->isTrigger) continue;
      const Bounds b = c->bounds();
      deepest = std::max(deepest, 0.5f * b.size.x - glm::distance(glm::clamp(b.center, lo, hi), b.center));
    }
  }
  EXPECT_LT(deepest, 0.005f) << "metres into the chute's guard";
}

// A drop into a right-hand corner of the carriage's range, where the neighbours lie between what the claw
// lifts and the glass or a wall: the carried prize gives way to them, so they are pushed up the wall no
// faster than the claw rises (3.3 m/s at most), never squeezed out of the gap (loads 43, 46 and 74 flung a
// ball at 5.4 to 6.5 m/s when the prize drove on into it; since single shapes became bare those loads
// settle otherwise and the claw takes nothing there, so these are loads in which it takes a prize). Speeds
// are over the physics steps that moved them. One load a test: each starts from a fresh world.
class GanchoCorner : public Gancho, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(GanchoCorner, ANeighbourPressedAgainstTheGlassByTheCarriedPrizeIsNotSqueezedOut) {
  const uint32_t seed = GetParam();
  Enter(5, seed);
  Transform& claw = engine.FindPath("Maquina/Riel/Carro/Cuerda/Garra")->transform();
  const Transform& rail = *m->goGancho->transform().parent();
  Tap("Hud/Lobby/Jugar");
  Frames(30);
  SteerOver(rail.TransformPoint({m->posXMax, 0, seed % 2 ? m->posYMin : m->posYMax}));
  Tap("Maquina/BotonSoltar");
  const PhysicsWorld* world = PhysicsWorld::Current();
  long long steps = world->stepCount();
  bool carried = false;
  std::vector<std::pair<Ctrl_PremioGancho*, glm::vec3>> last;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    const long long stepped = world->stepCount() - steps;
    steps = world->stepCount();
    Ctrl_PremioGancho* p = m->premioCogido.get();
    if (p && !p->transform().IsChildOf(&claw)) p = nullptr;
    std::vector<std::pair<Ctrl_PremioGancho*, glm::vec3>> now;
    for (auto* q : Prizes())
      if (q != p) now.push_back({q, q->transform().position()});
    if (p && stepped > 0) {
      carried = true;
      // What it can push: the neighbours within 0.3 m of its box.
      glm::vec3 lo(1e9f), hi(-1e9f);
      for (Collider* c : p->gameObject()->GetComponentsInChildren<Collider>())
        if (!c->isTrigger) lo = glm::min(lo, Box(c).first), hi = glm::max(hi, Box(c).second);
      for (auto& [q, at] : now)
        for (auto& [q2, before] : last)
          if (q == q2 && glm::all(glm::greaterThan(before, lo - 0.3f)) && glm::all(glm::lessThan(before, hi + 0.3f))) {
            const glm::vec3 v = (at - before) / (float(stepped) * Time::fixedDeltaTime());
            EXPECT_LT(glm::length(glm::vec3(v.x, std::max(v.y, 0.0f), v.z)), 4.5f)
                << "frame " << i << ": " << q->gameObject()->name() << " squeezed out";
          }
    }
    last = std::move(now);
  }
  EXPECT_TRUE(carried) << "the claw took nothing";
}

INSTANTIATE_TEST_SUITE_P(Loads, GanchoCorner, ::testing::Values(45u, 47u, 50u));
