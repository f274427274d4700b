#include "booths/aiming/penalty.h"

#include <gtest/gtest.h>

#include "../../common/booth_fixture.h"
#include "../../common/headless_game.h"
#include "../../common/fingers.h"

#include <cmath>
#include <optional>

#include "app/component_table.h"
#include "audio/audio_manager.h"
#include "frame/game_manager.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/services.h"
#include "platform/services/scripted_ads.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

using Finger = jp::test::StrokeFinger;

class Penalty : public jp::test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(11);
    finger = engine.AddModule(std::make_unique<Finger>());
  }
  void TearDown() override {
    Ctrl_JuegoPortero::Instance = nullptr;
    BoothFixture::TearDown();
  }
  void Enter(bool tutorialSeen = true) {
    LoadBooth(GameManager::juego::portero, tutorialSeen);
    Frames(2);
    booth = Ctrl_JuegoPortero::Instance.get();
    ASSERT_NE(booth, nullptr);
    ASSERT_EQ(booth->lGOPuntosExtra.size(), 4u);
    ASSERT_GE(booth->lMaterialesPortero.size(), 3u);
  }
  Ctrl_Portero* keeper() { return booth->portero.get(); }
  // The waiting ball's centre on screen, pixels.
  glm::vec2 BallOnScreen() { return glm::vec2(Camera::main()->WorldToScreenPoint(booth->pfBola->transform().position())); }
  // A real drag from the waiting ball by (dx, dy) inches of the screen, over a tenth of a second.
  void Kick(float dxInches, float dyInches) {
    glm::vec2 from = BallOnScreen();
    finger->next = Finger::Stroke{from, from + glm::vec2(dxInches, dyInches) * Screen::dpi(), 6};
  }
  // A kick of a quarter inch right and an inch up passes just beside a keeper standing in the middle and
  // goes in; a straight one meets his shorts.
  static constexpr glm::vec2 kBesideTheKeeper{0.25f, 1.0f};
  // Kicked balls in flight (clones of the waiting ball).
  std::vector<Ctrl_BolaPortero*> Flying() {
    std::vector<Ctrl_BolaPortero*> out;
    for (auto& o : engine.roots())
      if (auto* b = o->GetComponent<Ctrl_BolaPortero>(); b && o.get() != booth->pfBola.get() && !o->destroying())
        out.push_back(b);
    return out;
  }

  Finger* finger = nullptr;
  Ctrl_JuegoPortero* booth = nullptr;
};
}  // namespace

// ------------------------------------------------------------------------------------------ helpers

namespace {
Collider* TriggerOf(Engine& e, const char* path) {
  GameObject* o = e.FindPath(path);
  return o ? o->GetComponent<Collider>() : nullptr;
}
}  // namespace

TEST_F(Penalty, TicketsFollowTheLadderFromThreeWithStepOne) {
  Enter();
  struct Case {
    int points, tickets;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {7, 1}, {8, 2}, {13, 2}, {14, 3}, {21, 4}, {29, 5}, {38, 6}, {48, 7}, {59, 8}, {58, 7}};
  for (auto& c : cases) {
    EXPECT_EQ(TicketLadder(c.points, 3, 1), c.tickets) << c.points;
  }
  booth->AddPuntosExtra(booth->lGOPuntosExtra[0].get(), 5);
  booth->AddPuntosExtra(booth->lGOPuntosExtra[0].get(), 5);
  booth->AddPuntosExtra(booth->lGOPuntosExtra[0].get(), 5);
  EXPECT_EQ(booth->ObtPuntos(), 15);
  EXPECT_EQ(booth->ObtTickets(), 3);
}

TEST_F(Penalty, GoalsAddCappedTimeAndEveryThirdRaisesTheKeeperAndATarget) {
  Enter();
  struct Case {
    float tAct;
    bool doble;
    int goalsBefore;
    float wantTime;
    int wantPoints;  // from 0
  } cases[] = {
      {10, false, 0, 10.7f, 1},  {10, true, 0, 11.5f, 2},  {29.5f, false, 0, 30, 1}, {29, true, 0, 30, 2},
      {10, false, 2, 11.7f, 1},  // third goal: 0.7 then 1 more
      {10, true, 2, 12.5f, 2},   {28.8f, false, 2, 30, 1},  {29.9f, true, 5, 30, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tAct " << c.tAct << (c.doble ? " double" : "") << " after " << c.goalsBefore);
    Enter();  // a fresh booth
    booth->tTotal = 30;  // the cases are written for a 30 s clock
    for (int g = 0; g < c.goalsBefore; ++g) booth->AddGol(booth->pfBola.get(), false);
    int pointsBefore = booth->ObtPuntos();
    float vel = keeper()->velMov, mean = keeper()->tCambiosLocos;
    int upBefore = 0;
    for (auto& t : booth->lGOPuntosExtra) upBefore += t->activeSelf();
    booth->tAct = c.tAct;
    booth->AddGol(booth->pfBola.get(), c.doble);
    EXPECT_FLOAT_EQ(booth->tAct, c.wantTime);
    EXPECT_EQ(booth->ObtPuntos() - pointsBefore, c.wantPoints);
    EXPECT_EQ(booth->Goals(), c.goalsBefore + 1);
    EXPECT_EQ(booth->txtPuntos->text, std::to_string(booth->ObtPuntos()));
    bool third = (c.goalsBefore + 1) % 3 == 0;
    EXPECT_FLOAT_EQ(keeper()->velMov, third ? vel + 1 : vel);
    EXPECT_FLOAT_EQ(keeper()->tCambiosLocos, third ? mean * 0.9f : mean);
    int up = 0;
    for (auto& t : booth->lGOPuntosExtra) up += t->activeSelf();
    if (third) EXPECT_GE(up, 1);
    else EXPECT_EQ(up, upBefore);
  }
}

TEST_F(Penalty, ABallThroughTheLegsScoresDoubleOnceAndLegsAloneOrLateChangeNothing) {
  Enter();
  booth->tTotal = 30;  // the cases add time from 10 s, below the clock's cap
  Collider* legs = TriggerOf(engine, "Goal/Rail/Keeper/Legs");
  Collider* mouth = TriggerOf(engine, "Goal/Mouth");
  ASSERT_TRUE(legs && mouth);
  struct Case {
    std::vector<Collider*> crossed;
    int points;
    float time;  // added, from 10 s
    bool doble;
  } cases[] = {
      {{mouth}, 1, 0.7f, false},         {{legs, mouth}, 2, 1.5f, true},  {{legs}, 0, 0, true},
      {{mouth, legs}, 1, 0.7f, false},   {{mouth, mouth}, 1, 0.7f, false}, {{legs, legs, mouth, mouth}, 2, 1.5f, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.crossed.size() << " triggers, " << c.points << " points");
    Frames(70);
    ASSERT_TRUE(booth->pfBola->activeSelf());
    Kick(0, 1);
    Frames(8);
    auto flying = Flying();
    ASSERT_EQ(flying.size(), 1u);
    Ctrl_BolaPortero* ball = flying[0];
    ball->GetComponent<Rigidbody>()->isKinematic = true;  // held still: only the triggers below count
    booth->tAct = 10;
    int before = booth->ObtPuntos();
    for (Collider* t : c.crossed) ball->OnTriggerEnter(t);
    EXPECT_EQ(booth->ObtPuntos() - before, c.points);
    bool scored = c.points > 0;
    // Every third goal puts up a target, which adds one more second.
    EXPECT_FLOAT_EQ(booth->tAct, 10 + c.time + (scored && booth->Goals() % 3 == 0 ? 1 : 0));
    EXPECT_EQ(ball->Scored(), scored);
    EXPECT_EQ(ball->ScoredDouble(), c.doble);
    EXPECT_EQ(ball->partGol->activeSelf(), scored);
    EXPECT_EQ(ball->GetComponent<SphereCollider>()->enabled(), !scored);
    EXPECT_EQ(ball->GetComponent<MeshRenderer>()->enabled(), !scored);
    EXPECT_EQ(c.doble, std::find(Debug::Lines().begin(), Debug::Lines().end(), "Caño!") != Debug::Lines().end());
    Debug::Clear();
    Frames(92);  // a scored ball is gone 1.5 s later, any other one 3 s after the kick
    EXPECT_EQ(Flying().size(), scored ? 0u : 1u);
    Frames(90);
    EXPECT_TRUE(Flying().empty());
    booth->tAct = 30;
  }
}

TEST_F(Penalty, TheKeepersLookChangesOnlyAtAGoalAndOneStepAtATime) {
  // The look the keeper shows: the index of its material among the booth's looks (-1: none of them).
  auto look = [this] {
    const auto& looks = booth->lMaterialesPortero;
    for (size_t k = 0; k < looks.size(); ++k)
      if (booth->mrPortero->material == looks[k]) return int(k);
    return -1;
  };
  Enter();
  GameObject* target = booth->lGOPuntosExtra[1].get();
  for (int i = 0; i < 12; ++i) booth->AddPuntosExtra(target, 5);  // 60 points without a goal
  EXPECT_EQ(look(), 0);
  EXPECT_EQ(booth->Goals(), 0);
  EXPECT_EQ(booth->mrPortero->material, booth->lMaterialesPortero[0]);
  booth->AddGol(booth->pfBola.get(), false);
  EXPECT_EQ(look(), 1);
  EXPECT_EQ(booth->mrPortero->material, booth->lMaterialesPortero[1]);
  booth->AddGol(booth->pfBola.get(), false);
  EXPECT_EQ(look(), 2);
  EXPECT_EQ(booth->mrPortero->material, booth->lMaterialesPortero[2]);
  booth->AddGol(booth->pfBola.get(), true);
  EXPECT_EQ(look(), 2);
  // Bonus points alone never change the look, and add no time.
  Enter();  // a fresh booth
  target = booth->lGOPuntosExtra[1].get();
  for (int i = 0; i < 5; ++i) booth->AddGol(booth->pfBola.get(), true);  // 10 points
  booth->tAct = 12;
  for (int i = 0; i < 4; ++i) booth->AddPuntosExtra(target, 5);
  EXPECT_EQ(booth->ObtPuntos(), 30);
  EXPECT_EQ(look(), 0);
  EXPECT_FLOAT_EQ(booth->tAct, 12);
  booth->AddGol(booth->pfBola.get(), false);
  EXPECT_EQ(look(), 1);
}

TEST_F(Penalty, TheKeeperSlidesTurnsAtItsEndsAndAtRandomAndStandsStillInThePause) {
  Enter();
  Ctrl_Portero* k = keeper();
  k->StopAllRoutines();
  k->velMov = 2;
  struct Case {
    float x;
    int dir;
    bool mover;
    float wantX;
    int wantDir;
  };
  // Past either end of the scene's travel (in the keeper's own rail units).
  const float lo = k->posXMin - 0.19f, hi = k->posXMax + 0.19f, far = k->posXMin - 0.35f;
  const Case cases[] = {
      {0, 1, true, 0 + 2 * float(kFrame), 1},   {0, -1, true, -2 * float(kFrame), -1},
      {lo, -1, true, lo - 2 * float(kFrame), 1}, {hi, 1, true, hi + 2 * float(kFrame), -1},
      {far, 1, true, far + 2 * float(kFrame), 1}, {far, -1, false, far, 1},
  };
  const float z = k->transform().localPosition().z;
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " dir " << c.dir);
    k->transform().SetLocalPosition({c.x, 0, z});
    k->dir = c.dir;
    k->mover = c.mover;
    Frames(1);
    EXPECT_NEAR(k->transform().localPosition().x, c.wantX, 1e-4);
    EXPECT_EQ(k->dir, c.wantDir);
  }
  // Random turns: every wait between 0.7 and 1.4 times the mean, moving or not.
  k->mover = false;
  k->transform().SetLocalPosition({0, 0, z});
  k->tCambiosLocos = 0.5f;
  k->StartRoutine(k->LoopCambiaDirRandom());
  double last = Time::timeAsDouble();
  int lastDir = k->dir, turns = 0;
  while (turns < 12) {
    Frames(1);
    if (k->dir == lastDir) continue;
    double gap = Time::timeAsDouble() - last;
    EXPECT_GE(gap, 0.35 - 1e-6);
    EXPECT_LE(gap, 0.7 + kFrame + 1e-6);
    last = Time::timeAsDouble();
    lastDir = k->dir;
    ++turns;
  }
  k->mover = true;
  booth->Pausar(true);
  glm::vec3 p = k->transform().localPosition();
  int d = k->dir;
  float t = booth->tAct;
  Frames(120);
  EXPECT_EQ(k->transform().localPosition(), p);
  EXPECT_EQ(k->dir, d);
  EXPECT_EQ(booth->tAct, t);
  booth->Pausar(false);
}

TEST_F(Penalty, KicksAreTakenOnlyFromTheWaitingBallAndNotAfterTheClock) {
  Enter();
  keeper()->mover = false;
  Kick(kBesideTheKeeper.x, kBesideTheKeeper.y);
  Frames(9);
  EXPECT_FALSE(booth->pfBola->activeSelf());
  auto flying = Flying();
  ASSERT_EQ(flying.size(), 1u);
  // A drag that begins on the flying ball while the waiting one is hidden does nothing.
  glm::vec2 at = glm::vec2(Camera::main()->WorldToScreenPoint(flying[0]->transform().position()));
  finger->next = Finger::Stroke{at, at + glm::vec2(0, Screen::dpi()), 6};
  Frames(10);
  EXPECT_EQ(Flying().size(), 1u);
  EXPECT_FALSE(booth->pfBola->activeSelf());
  Frames(52);  // the waiting ball is back a second after the kick
  EXPECT_TRUE(booth->pfBola->activeSelf());
  Frames(30);
  EXPECT_EQ(booth->ObtPuntos(), 1);  // the kick went in

  // The last kick before the end still scores after the clock has run out, and the end waits for it
  // so that the end-of-game screen pays what the sign shows; no kick after it.
  booth->tAct = 0.25f;
  Kick(kBesideTheKeeper.x, kBesideTheKeeper.y);
  Frames(20);
  EXPECT_FALSE(booth->IsRunning());
  EXPECT_FALSE(booth->terminando);
  Frames(30);
  EXPECT_EQ(booth->ObtPuntos(), 2);
  EXPECT_TRUE(booth->terminando);
  Frames(40);
  ASSERT_TRUE(booth->pfBola->activeSelf());
  size_t before = Flying().size();
  booth->DispararBola({0, 200, 0});
  EXPECT_EQ(Flying().size(), before);
  EXPECT_TRUE(booth->pfBola->activeSelf());
  EXPECT_EQ(booth->tAct, 0.0f);
  EXPECT_EQ(booth->imgTiempo->fillAmount, 0.0f);
}

TEST_F(Penalty, ABonusTargetHitByAKickPaysFiveAndGoesDown) {
  Enter();
  keeper()->mover = false;
  keeper()->StopAllRoutines();
  // The keeper at the right end of its travel, away from the target.
  keeper()->transform().SetLocalPosition({keeper()->posXMax, 0, keeper()->transform().localPosition().z});
  GameObject* target = booth->lGOPuntosExtra[2].get();  // low on the left
  target->SetActive(true);
  booth->tAct = 20;
  // Aim at the target as the player would: drag towards where it shows on screen.
  glm::vec2 from = BallOnScreen();
  glm::vec2 to = glm::vec2(Camera::main()->WorldToScreenPoint(target->transform().position()));
  glm::vec2 dir = glm::normalize(to - from);
  int best = -1;
  for (int attempt = 0; attempt < 6 && best < 0; ++attempt) {
    float inches = 0.6f + 0.12f * float(attempt);
    finger->next = Finger::Stroke{from, from + dir * inches * Screen::dpi(), 6};
    for (int f = 0; f < 70; ++f) Frames(1);
    if (!target->activeSelf()) best = attempt;
  }
  ASSERT_GE(best, 0) << "no kick hit the target";
  EXPECT_GE(booth->ObtPuntos(), 5);
  EXPECT_LE(booth->ObtPuntos(), 6);  // the ball may go on into the goal
  EXPECT_NE(std::find(Debug::Lines().begin(), Debug::Lines().end(), "PUntos extra!"), Debug::Lines().end());
  EXPECT_EQ(booth->txtPuntos->text, std::to_string(booth->ObtPuntos()));
}

namespace {
// Plays a whole game through real drags, as a player would: a moment after the ball is back it shoots at a
// bonus target when one is up, otherwise at a random spot of the goal mouth, wherever the keeper is.
int Play(Engine& engine, Finger* finger, Ctrl_JuegoPortero* booth) {
  int waited = 0;
  for (int f = 0; f < 60 * 120 && !booth->terminando; ++f) {
    waited = booth->pfBola->activeSelf() ? waited + 1 : 0;
    if (waited == 24 && !finger->busy()) {
      Camera* cam = Camera::main();
      glm::vec3 aim(0);
      GameObject* up = nullptr;
      for (auto& t : booth->lGOPuntosExtra)
        if (t->activeSelf()) up = t.get();
      if (up) {
        aim = up->transform().position();
      } else {
        aim = glm::vec3(Random::Range(-1.4f, 1.4f), 0.9f, 7.0f);
      }
      glm::vec2 from = glm::vec2(cam->WorldToScreenPoint(booth->pfBola->transform().position()));
      glm::vec2 to = glm::vec2(cam->WorldToScreenPoint(aim));
      glm::vec2 dir = glm::normalize(to - from);
      finger->next = Finger::Stroke{from, from + dir * 1.0f * Screen::dpi(), 6};
    }
    engine.Frame(kFrame);
  }
  return booth->ObtPuntos();
}
}  // namespace

TEST_F(Penalty, APlayedGameEndsOnTheClockAndPaysTheLadderAndTheRecord) {
  Enter(false);
  ASSERT_TRUE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  Frames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(engine.FindPath("Hud/Tutorial/Text")->GetComponent<Label>()->text.substr(0, 14), "Drag from the ");
  GameObject* ok = engine.FindPath("Hud/Tutorial/Ok");
  std::optional<glm::vec2> okAt;
  for (auto& m : engine.modules())
    if (!okAt) okAt = m->ScreenPointOf(ok);
  ASSERT_TRUE(okAt.has_value());
  finger->next = Finger::Stroke{*okAt, *okAt, 1};
  Frames(40);
  ASSERT_FALSE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  ASSERT_EQ(Time::timeScale(), 1.0f);

  int points = Play(engine, finger, booth);
  ASSERT_TRUE(booth->terminando);
  Frames(200);  // balls in flight land; the end screen has read the points at the end
  std::printf("bot: %d points, %d goals\n", points, booth->Goals());
  EXPECT_GE(booth->Goals(), 6);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(points));
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), TicketLadder(points, 3, 1));
  EXPECT_EQ(Prefs::GetInt("record_portero", -1), points);
}

TEST_F(Penalty, ADragIsNotLostToAKickedBallOrToTheBallStillOnItsWayBack) {
  Enter();
  booth->tTotal = booth->tAct = 1000;
  GameObject* back = booth->returningBall.get();
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->activeSelf());
  auto kicked = [&](int frames) {
    bool hidden = false;
    for (int f = 0; f < frames; ++f) {
      Frames(1);
      hidden = hidden || !booth->pfBola->activeSelf();
    }
    return hidden;
  };

  // Half a second after a kick the ball is still on its way back, and shown so; a finger put down on the
  // spot then and still down when the ball is back kicks on release.
  Kick(kBesideTheKeeper.x, kBesideTheKeeper.y);
  Frames(6 + 30);
  ASSERT_FALSE(booth->pfBola->activeSelf());
  EXPECT_TRUE(back->activeSelf());
  glm::vec2 spot = BallOnScreen();
  finger->next = Finger::Stroke{spot, spot + kBesideTheKeeper * Screen::dpi(), 45};
  Frames(34);
  EXPECT_TRUE(booth->pfBola->activeSelf());
  EXPECT_FALSE(back->activeSelf());
  EXPECT_TRUE(kicked(25));
  Frames(120);

  // A kicked ball that came back in front of the waiting one takes the press; the drag outlives it.
  Kick(kBesideTheKeeper.x, kBesideTheKeeper.y);
  Frames(6 + 2);
  auto flying = Flying();
  ASSERT_EQ(flying.size(), 1u);
  flying[0]->GetComponent<Rigidbody>()->isKinematic = true;  // held short of the goal
  Frames(158);
  Camera* cam = Camera::main();
  glm::vec3 ballPos = booth->pfBola->transform().position();
  flying[0]->transform().SetPosition(glm::mix(cam->transform().position(), ballPos, 0.8f));
  Frames(1);
  spot = BallOnScreen();
  Ray r = cam->ScreenPointToRay(spot);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(r.origin, r.direction, hit, 100, true));
  ASSERT_EQ(hit.collider->gameObject(), flying[0]->gameObject());
  finger->next = Finger::Stroke{spot, spot + kBesideTheKeeper * Screen::dpi(), 40};
  Frames(24);
  EXPECT_TRUE(Flying().empty());  // three seconds after its kick the ball is gone, the finger still down
  EXPECT_TRUE(kicked(25));
  Frames(120);

  // Lifted before the ball is back: nothing, also not when the ball comes back.
  Kick(kBesideTheKeeper.x, kBesideTheKeeper.y);
  Frames(6 + 10);
  finger->next = Finger::Stroke{spot, spot + kBesideTheKeeper * Screen::dpi(), 10};
  Frames(60);
  ASSERT_TRUE(booth->pfBola->activeSelf());
  EXPECT_FALSE(kicked(60));
}

TEST_F(Penalty, AGoalAfterTheClockIsPaidAsTheSignShowsIt) {
  Enter();
  keeper()->mover = false;
  booth->tAct = 0.25f;
  Kick(kBesideTheKeeper.x, kBesideTheKeeper.y);
  int frames = 0;
  for (; frames < 240 && !booth->terminando; ++frames) Frames(1);
  ASSERT_TRUE(booth->terminando);
  EXPECT_GT(frames, 15);  // the clock ran out first, the end waited for the ball
  EXPECT_EQ(booth->ObtPuntos(), 1);
  EXPECT_EQ(booth->txtPuntos->text, "1");
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, "1");
}
