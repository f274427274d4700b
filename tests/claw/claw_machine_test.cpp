#include "claw/claw_machine.h"

#include <gtest/gtest.h>

#include "../common/headless_game.h"

#include <algorithm>
#include <optional>

#include "app/component_table.h"
#include "claw/claw_lobby.h"
#include "frame/game_manager.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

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
class Gancho : public ::testing::Test {
protected:
  void SetUp() override {
    jp::test::StartHeadlessServices();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    jp::test::InstallHeadlessBackends(engine, loader);
    finger = engine.AddModule(std::make_unique<Finger>());
  }
  void TearDown() override {
    Ctrl_JuegoGancho::Instance = nullptr;
    jp::test::StopHeadlessServices();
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
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  std::optional<glm::vec2> ScreenPoint(GameObject* o) {
    std::vector<Module*> order;
    for (auto& mod : engine.modules()) order.push_back(mod.get());
    std::stable_sort(order.begin(), order.end(), [](Module* a, Module* b) { return a->pressPriority() < b->pressPriority(); });
    for (Module* mod : order)
      if (auto p = mod->ScreenPointOf(o)) return p;
    return std::nullopt;
  }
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
  glm::vec3 Carro() { return m->goGancho->transform().position(); }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  Finger* finger = nullptr;
  Ctrl_JuegoGancho* m = nullptr;
};

TEST(JoystickGancho, TwentyPixelsIsStillTheDeadZone) {
  struct Case { float px; int dir; } cases[] = {{-21, -1}, {-20, 0}, {0, 0}, {20, 0}, {20.5f, 1}, {300, 1}};
  for (auto c : cases) EXPECT_EQ(Ctrl_JoystickGancho::Direccion(c.px), c.dir) << c.px;
}

TEST(JuegoGancho, EightCandidatesInCatalogueOrderTheFirstElevenAlwaysIn) {
  for (int n : {8, 9, 11, 12, 30}) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      Random::InitState(seed);
      std::vector<int> c = Ctrl_JuegoGancho::ElegirCandidatos(n);
      ASSERT_EQ(c.size(), 8u) << n;
      EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
      EXPECT_EQ(std::adjacent_find(c.begin(), c.end()), c.end());
      EXPECT_GE(c.front(), 0);
      EXPECT_LT(c.back(), n);
    }
  }
  Random::InitState(3);
  EXPECT_EQ(Ctrl_JuegoGancho::ElegirCandidatos(8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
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
  glm::vec3 home = Carro();
  Input::SetKey(Key::D, true);
  Input::SetKey(Key::Space, true);
  Frames(10);
  EXPECT_EQ(Carro(), home) << "before payment";
  Input::SetKey(Key::Space, false);
  Tap("Hud/Lobby/Jugar");
  Frames(20);
  EXPECT_GT(Carro().x, home.x + 0.3f);
  Input::SetKey(Key::D, false);
  Tap("Maquina/BotonSoltar");
  EXPECT_FALSE(m->moviendo);
  glm::vec3 dropped = Carro();
  Input::SetKey(Key::W, true);
  Frames(30);
  Input::SetKey(Key::W, false);
  EXPECT_EQ(Carro(), dropped) << "steering ignored while dropping";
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

}  // namespace

// A bot that aims at a plush through the real joystick and button wins something in a few tries, and
// every verdict pays by its rule.
TEST_F(Gancho, ABotAimingAtAPlushWinsSomethingAndIsPaidByTheRule) {
  int wins = 0;
  for (uint32_t seed : {11u, 12u, 13u}) {
    Enter(5, seed);
    Tap("Hud/Lobby/Jugar");
    ASSERT_TRUE(m->moviendo);
    ASSERT_EQ(Tickets(), 0);
    Frames(30);  // the lobby slides away
    // The plush lying highest in the pile.
    Ctrl_PremioGancho* target = nullptr;
    for (auto& o : engine.roots())
      if (auto* p = o->GetComponent<Ctrl_PremioGancho>(); p && p->idPremio > 0 && o->activeSelf())
        if (!target || o->transform().position().y > target->transform().position().y) target = p;
    ASSERT_NE(target, nullptr);
    glm::vec3 goal = target->transform().position();
    GameObject* knob = engine.FindPath("Maquina/Joystick/Palanca");
    glm::vec2 start = *ScreenPoint(knob);
    finger->at = start;
    Frames(1);
    for (int i = 0; i < 300; ++i) {
      glm::vec3 c = Carro();
      float dx = goal.x - c.x, dz = goal.z - c.z;
      if (std::abs(dx) < 0.05f && std::abs(dz) < 0.05f) break;
      finger->at = start + glm::vec2(std::abs(dx) < 0.05f ? 0 : dx > 0 ? 60 : -60, std::abs(dz) < 0.05f ? 0 : dz > 0 ? 60 : -60);
      Frames(1);
    }
    finger->release = true;
    Frames(2);
    EXPECT_NEAR(Carro().x, goal.x, 0.1f);
    EXPECT_NEAR(Carro().z, goal.z, 0.1f);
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
      EXPECT_EQ(GameManager::Instance->ObtValorGuardado(m->pelucheCogido->ClaveGuardada(), 0), 1);
      EXPECT_EQ(m->txtNombrePeluche->text, m->pelucheCogido->sNombre);
    }
    if (verdict != 3) ++wins;
    if (seed == 13u) {
      Tap(verdict == 1 ? "Hud/WinPeluche/Home" : verdict == 2 ? "Hud/WinPuntos/Home" : "Hud/Lose/Home");
      Frames(5);
      EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport");
    }
  }
  EXPECT_GE(wins, 1);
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
