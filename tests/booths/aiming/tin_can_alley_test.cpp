/*
 * Plays the can-throwing booth headless and checks its tickets, towers, scoring, ball count,
 * camera limits, needle shot and end of game. The fixture loads the booth and keeps a finger
 * module; some tests queue strokes on it and advance frames so that input reaches the booth as a
 * player's would, while others set fields or call booth methods directly. Cans are read afresh
 * from the current tower, because new towers replace old ones during a game. Enter has to run
 * before a test touches the booth.
 */
#include "booths/aiming/tin_can_alley.h"

#include <gtest/gtest.h>

#include "../../common/booth_fixture.h"
#include "../../common/headless_game.h"
#include "../../common/fingers.h"

#include <cmath>
#include <optional>
#include <set>

#include "app/component_table.h"
#include "booths/aiming/shooting_gallery.h"
#include "booths/aiming/tower_pointer.h"
#include "frame/game_manager.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

using Finger = jp::test::StrokeFinger;

// Maps the engine's 0 to 360 degrees onto -180 to 180, so a view turned slightly left reads as -10
// rather than 350 and can be subtracted from or compared with signed limits.
float Yaw(Camera* c) {
  float y = c->transform().localEulerAngles().y;
  return y > 180 ? y - 360 : y;
}

class TinCanAlley : public jp::test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(5);
    finger = engine.AddModule(std::make_unique<Finger>());
  }
  void TearDown() override {
    // The booth is reached through a static pointer that outlives a test, so it is cleared before
    // the base fixture tears down.
    Ctrl_JuegoTarros::Instance = nullptr;
    BoothFixture::TearDown();
  }
  // Checks up front what the tests later use without looking: a live booth, three ball icons to
  // index and a standing tower.
  void Enter(bool tutorialSeen = true) {
    LoadBooth(GameManager::juego::tarros, tutorialSeen);
    Frames(2);
    booth = Ctrl_JuegoTarros::Instance.get();
    ASSERT_NE(booth, nullptr);
    ASSERT_EQ(booth->lImgTirosBolas.size(), 3u);
    ASSERT_NE(booth->CurrentTower(), nullptr);
  }
  // Looks only at the tower's direct children and gives an empty list when there is no tower. The
  // pointers belong to the tower, so they must not be kept past its replacement.
  std::vector<Ctrl_Tarro*> Cans() {
    std::vector<Ctrl_Tarro*> out;
    if (GameObject* t = booth->CurrentTower())
      for (int i = 0; i < t->transform().childCount(); ++i)
        if (auto* k = t->transform().GetChild(i)->gameObject()->GetComponent<Ctrl_Tarro>()) out.push_back(k);
    return out;
  }
  int Gold() {
    int n = 0;
    for (auto* c : Cans()) n += c->gold;
    return n;
  }
  glm::vec2 OnScreen(glm::vec3 world) { return glm::vec2(Camera::main()->WorldToScreenPoint(world)); }
  // A screen point whose ray lands on the tent (the aiming surface), away from cans and interface.
  glm::vec2 TentPoint() {
    Camera* cam = Camera::main();
    // Candidates are tried in a fixed order, starting at the middle of the width and 0.72 of the
    // height. The ray's reported hit must itself be the aiming surface, so a point where a can is
    // hit instead is passed over.
    for (float fy : {0.72f, 0.66f, 0.78f, 0.6f, 0.84f})
      for (float fx : {0.5f, 0.2f, 0.8f}) {
        glm::vec2 p(fx * Screen::width(), fy * Screen::height());
        Ray r = cam->ScreenPointToRay(p);
        RaycastHit hit;
        if (Physics::Raycast(r.origin, r.direction, hit) && hit.collider &&
            hit.collider->gameObject()->GetComponent<Ctrl_SuperficiePulsar>())
          return p;
      }
    // Marks the test failed without stopping it, so a point still has to be returned.
    ADD_FAILURE() << "no free spot of the tent on screen";
    return glm::vec2(Screen::width() / 2, Screen::height() * 0.7f);
  }
  // A drag from the waiting ball that lands a ball at world point target, found from the throw's own law.
  void ThrowAt(glm::vec3 target) {
    // Inverts the throw: velocity is force * dt / m, with force 1500 along the view plus 400 per
    // inch of drag sideways and up. Forward speed does not depend on the drag, so it fixes the
    // flight time, and the sideways and upward speeds follow, with gravity made up for. With m =
    // 1, a level view and a target 6 ahead at the ball's height, vz is 30, t is 0.2, vy is 0.981
    // and the drag is about 0.12 inch up. The constants must change together with the booth's
    // throw.
    Camera* cam = booth->camara.get();
    glm::vec3 p0 = booth->pfBola->transform().position();
    float m = booth->pfBola->GetComponent<Rigidbody>()->mass;
    glm::vec3 fwd = cam->transform().forward();
    float dt = 0.02f, vz = 1500 * dt / m * fwd.z;
    float t = (target.z - p0.z) / vz;
    float vx = (target.x - p0.x) / t, vy = (target.y - p0.y + 0.5f * 9.81f * t * t) / t;
    glm::vec2 inches((vx * m / dt - 1500 * fwd.x) / 400, (vy * m / dt - 1500 * fwd.y) / 400);
    glm::vec2 from = OnScreen(p0);
    finger->next = Finger::Stroke{from, from + inches * Screen::dpi(), 6};
  }

  Finger* finger = nullptr;
  Ctrl_JuegoTarros* booth = nullptr;
};
}  // namespace

TEST_F(TinCanAlley, TicketsFollowTheLadderFromTenWithStepTen) {
  Enter();
  struct Case {
    int points, tickets;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {39, 1}, {40, 2}, {79, 2}, {80, 3}, {130, 4}, {190, 5}, {260, 6}, {259, 5}};
  for (auto& c : cases) {
    booth->iPuntos = c.points;
    EXPECT_EQ(booth->ObtTickets(), c.tickets) << c.points;
    EXPECT_EQ(booth->ObtPuntos(), c.points);
  }
}

TEST_F(TinCanAlley, TowersAreDrawnFromTheTiersTheRoundAllowsAndCarryTheirGoldCount) {
  Enter();
  struct Case {
    int round;
    std::set<int> golds;
  } cases[] = {{1, {1}}, {2, {1}}, {3, {1, 2}}, {5, {1, 2}}, {6, {1, 2, 3}}, {9, {1, 2, 3, 5}}};
  float baseX = booth->lTorresPF[0]->transform().localPosition().x;
  for (auto& c : cases) {
    std::set<int> seen;
    // The set of gold counts must match exactly, so the draws are repeated to let each allowed
    // tier turn up, and a tier from a later round fails the case.
    for (int i = 0; i < 60; ++i) {
      Destroy(booth->CurrentTower());
      booth->iRonda = c.round;
      // Emptied first so that the check below proves CrearTorre itself refills the balls.
      booth->numBolasCont = 0;
      booth->CrearTorre();
      EXPECT_EQ(booth->numBolasCont, booth->numBolasMax);
      EXPECT_EQ(Gold(), booth->numTarrosOro) << booth->CurrentTower()->name();
      if (booth->numTarrosOro == 1) {
        EXPECT_LE(std::abs(booth->CurrentTower()->transform().localPosition().x - baseX), 5.5f);
      }
      seen.insert(booth->numTarrosOro);
      Frames(1);
    }
    EXPECT_EQ(seen, c.golds) << "round " << c.round;
  }
}

TEST_F(TinCanAlley, ACanScoresOnceWhenMovedOverAQuarterFromWhereItSettled) {
  Enter();
  Frames(40);  // the tower has settled and the cans keep their rest positions
  auto cans = Cans();
  ASSERT_GE(cans.size(), 3u);
  Ctrl_Tarro* plain = nullptr;
  for (auto* c : cans)
    if (!c->gold) plain = c;
  ASSERT_NE(plain, nullptr);
  // Kinematic cans are not moved by gravity or contacts, so the only shift is the one the test
  // makes.
  for (auto* c : cans) c->GetComponent<Rigidbody>()->isKinematic = true;
  glm::vec3 p = plain->transform().localPosition();
  // 0.249 and 0.251 sit on either side of the quarter-unit limit; the frames after each move give
  // the can time to notice it.
  plain->transform().SetLocalPosition(p + glm::vec3(0.249f, 0, 0));
  Frames(20);
  EXPECT_FALSE(plain->KnockedOver());
  EXPECT_EQ(booth->ObtPuntos(), 0);
  plain->transform().SetLocalPosition(p + glm::vec3(0.251f, 0, 0));
  Frames(20);
  EXPECT_TRUE(plain->KnockedOver());
  EXPECT_EQ(booth->ObtPuntos(), plain->iPuntos);
  EXPECT_EQ(booth->txtPuntos->text, std::to_string(plain->iPuntos));
  // Moving much further must not add the points a second time.
  plain->transform().SetLocalPosition(p + glm::vec3(2, 0, 0));
  Frames(20);
  EXPECT_EQ(booth->ObtPuntos(), plain->iPuntos);
  EXPECT_EQ(booth->iRonda, 1);  // a plain can only scores
}

TEST_F(TinCanAlley, BallIconsShowTheBallsLeftAndNoBallFliesWithoutOne) {
  Enter();
  for (int left : {3, 2, 1, 0}) {
    booth->numBolasCont = left;
    booth->ActualizarNumBolas();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(booth->lImgTirosBolas[size_t(i)]->color.r, i < left ? 1.0f : 0.0f) << left << " " << i;
  }
  // With no balls left the call must neither create a ball nor take the count below zero.
  booth->DispararBola({0, 200, 0});
  EXPECT_TRUE(booth->ThrownBalls().empty());
  EXPECT_EQ(booth->numBolasCont, 0);
}

TEST_F(TinCanAlley, ADragOnTheTentTurnsTheCameraWithinItsLimits) {
  Enter();
  Camera* cam = booth->camara.get();
  glm::vec2 from = TentPoint();
  finger->next = Finger::Stroke{from, from + glm::vec2(Screen::dpi() * 0.5f, 0), 10};
  Frames(13);
  // 30 degrees an inch; the release frame ends the drag without turning, so the last tenth is not seen.
  EXPECT_NEAR(Yaw(cam), 0.9f * 15.0f, 0.1f);
  from = TentPoint();
  // Three inches would be 90 degrees each way, far enough to run into both limits. The start point
  // is looked up again because the first drag turned the camera.
  finger->next = Finger::Stroke{from, from + glm::vec2(Screen::dpi() * 3, -Screen::dpi() * 3), 10};
  Frames(13);
  EXPECT_NEAR(Yaw(cam), booth->rotYMax, 0.01f);
  float tilt = cam->transform().localEulerAngles().x;
  EXPECT_NEAR(tilt > 180 ? tilt - 360 : tilt, booth->rotXMax, 0.01f);  // dragging down tilts the view down
  EXPECT_EQ(booth->ControlPhase(), Ctrl_JuegoTarros::Phase::Buttons);
  EXPECT_TRUE(booth->goBotones->activeSelf());
}

TEST_F(TinCanAlley, TheNeedleSweepsThenAStraightShotFliesWithoutUsingABall) {
  Enter();
  booth->ClickDisparar();
  EXPECT_EQ(booth->ControlPhase(), Ctrl_JuegoTarros::Phase::Needle);
  EXPECT_FALSE(booth->goBotones->activeSelf());
  EXPECT_TRUE(booth->goBarraHorizontal->activeSelf());
  float lo = 0, hi = 0;
  // Two seconds of sweep. The needle may pass its end by up to one frame's travel before turning,
  // hence the step in the bounds.
  for (int f = 0; f < 120; ++f) {
    Frames(1);
    float x = booth->goAguja->transform().localPosition().x;
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  float step = booth->velXAguja * float(kFrame);
  EXPECT_LT(hi, booth->posXMaxAguja + step + 0.01f);
  EXPECT_GT(lo, -booth->posXMaxAguja - step - 0.01f);
  EXPECT_GT(hi, booth->posXMaxAguja - step);
  booth->ClickPararAguja();
  EXPECT_EQ(booth->ControlPhase(), Ctrl_JuegoTarros::Phase::NeedleShot);
  Frames(50);  // 0.75 s: the shot has left
  EXPECT_FALSE(booth->goBarraHorizontal->activeSelf());
  Frames(40);
  EXPECT_EQ(booth->ControlPhase(), Ctrl_JuegoTarros::Phase::Buttons);
  EXPECT_TRUE(booth->pfBola->activeSelf());
  // The straight shot leaves all three balls in hand.
  EXPECT_EQ(booth->numBolasCont, 3);
  EXPECT_TRUE(booth->ThrownBalls().empty());
}

TEST_F(TinCanAlley, APlayedGameEndsAfterTheLastBallAndPaysTheLadderAndTheRecord) {
  Enter(false);
  ASSERT_TRUE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  Frames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  GameObject* ok = engine.FindPath("Hud/Tutorial/Ok");
  std::optional<glm::vec2> okAt;
  // Takes the answer of the first module that can place the button on screen.
  for (auto& m : engine.modules())
    if (!okAt) okAt = m->ScreenPointOf(ok);
  ASSERT_TRUE(okAt.has_value());
  // Equal start and end make the stroke a tap.
  finger->next = Finger::Stroke{*okAt, *okAt, 1};
  Frames(40);
  ASSERT_FALSE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  ASSERT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(booth->numBolasCont, 3);  // closing the tutorial threw nothing

  // The bot turns to the tower with a drag on the tent, then throws at a standing gold can (any can once
  // the gold are down); from round 3 it throws its balls into the floor to bring the end.
  int waited = 0, turns = 0, throws = 0;
  // Capped at one minute of game time, so a game that never ends fails the assertion below instead
  // of hanging.
  for (int f = 0; f < 60 * 60 && !booth->terminando; ++f) {
    // Counts consecutive frames with the waiting ball shown and restarts whenever it is hidden, so
    // the bot acts only once the ball has been back for more than 20 frames.
    waited = booth->pfBola->activeSelf() ? waited + 1 : 0;
    if (waited > 20 && !finger->busy() && booth->numBolasCont > 0 &&
        booth->ControlPhase() == Ctrl_JuegoTarros::Phase::Buttons) {
      Ctrl_Tarro* aim = nullptr;
      // Keeps the first standing can, and swaps it only for a gold one while the choice is plain.
      for (auto* c : Cans())
        if (!c->KnockedOver() && (!aim || (c->gold && !aim->gold))) aim = c;
      Camera* cam = booth->camara.get();
      if (booth->iRonda >= 3 || !aim) {
        glm::vec2 from = OnScreen(booth->pfBola->transform().position());
        finger->next = Finger::Stroke{from, from + glm::vec2(0, -Screen::dpi()), 6};
        ++throws;
      } else {
        glm::vec3 t = aim->transform().position(), c = cam->transform().position();
        float want = glm::degrees(std::atan2(t.x - c.x, t.z - c.z));
        // Turning costs 1/30 inch per degree. The release step does not turn, so an eight-step
        // drag covers about seven eighths: an error of 15 degrees shrinks to about 1.9, inside the
        // 4 allowed before throwing.
        if (std::abs(want - Yaw(cam)) > 4) {
          glm::vec2 from = TentPoint();
          finger->next = Finger::Stroke{from, from + glm::vec2((want - Yaw(cam)) * Screen::dpi() / 30, 0), 8};
          ++turns;
        } else {
          ThrowAt(t);
          ++throws;
        }
      }
      waited = 0;
    }
    engine.Frame(kFrame);
  }
  ASSERT_TRUE(booth->terminando);
  Frames(60);
  int points = booth->ObtPuntos();
  std::printf("bot: %d points, round %d, %d throws, %d turns\n", points, booth->iRonda, throws, turns);
  EXPECT_GE(booth->iRonda, 3);
  EXPECT_GE(turns, 1);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(points));
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), TicketLadder(points, 10, 10));
  // The default of -1 tells a record that was never saved from a saved zero.
  EXPECT_EQ(Prefs::GetInt("record_tarros", -1), points);
}

TEST_F(TinCanAlley, TheFirstTowerShowsAtTheStartWholeOrInPartWithAnArrowToTheRest) {
  Enter();
  auto* pointer = engine.FindPath("TarrosHud")->GetComponent<TowerPointer>();
  ASSERT_NE(pointer, nullptr);
  Camera* cam = booth->camara.get();
  // The view's edges: past the interface's sides while a banner narrows it.
  const float from = cam->pixelLeft(), to = from + float(cam->pixelWidth()), h = float(Screen::height());
  int whole = 0, part = 0;
  for (int seed = 1; seed <= 200; ++seed) {
    Destroy(booth->CurrentTower());
    // Seeding just before the draw ties each tower to its seed, so the seed named in a failure is
    // enough to reproduce it.
    Random::InitState(uint64_t(seed));
    booth->iRonda = 1;
    booth->CrearTorre();
    Frames(1);
    // A can is in view when its centre is; the tower is whole in view when both sides of every can are.
    int in = 0, out = 0;
    bool outLeft = false, outRight = false;
    glm::vec3 side = cam->transform().right() * pointer->canHalfWidth;
    // Besides answering, this notes which side a point falls off. Points behind the camera, or out
    // only above or below, count as unseen but set neither side, so no arrow is expected for them.
    auto seen = [&](glm::vec3 p) {
      glm::vec3 s = cam->WorldToScreenPoint(p);
      if (s.z > 0 && s.x < from) outLeft = true;
      if (s.z > 0 && s.x > to) outRight = true;
      return s.z > 0 && s.x >= from && s.x <= to && s.y >= 0 && s.y <= h;
    };
    for (auto* c : Cans()) {
      glm::vec3 p = c->transform().position();
      in += seen(p);
      // Both edges must be tested for their side effects; a sum evaluates both, where a
      // short-circuiting operator could skip one.
      out += !seen(p - side) + !seen(p + side);
    }
    ASSERT_GT(in, 0) << "seed " << seed << ": the tower is out of view";
    if (out == 0) {
      ++whole;
      EXPECT_FALSE(pointer->PointsLeft() || pointer->PointsRight()) << "seed " << seed;
    } else {
      ++part;
      EXPECT_EQ(pointer->PointsLeft(), outLeft) << "seed " << seed;
      EXPECT_EQ(pointer->PointsRight(), outRight) << "seed " << seed;
    }
  }
  std::printf("first towers: %d whole in view, %d in part with an arrow\n", whole, part);
  EXPECT_GT(whole, 0);
}

TEST_F(TinCanAlley, TheStraightShotAtACanKnocksItOver) {
  Enter();
  Frames(40);  // the tower has settled
  Ctrl_Tarro* aim = nullptr;
  // Picks the lowest can of the tower.
  for (auto* c : Cans())
    if (!aim || c->transform().position().y < aim->transform().position().y) aim = c;
  ASSERT_NE(aim, nullptr);
  // Turn the camera onto the can's centre, then sweep the needle and stop it.
  Camera* cam = booth->camara.get();
  glm::vec3 d = aim->transform().position() - cam->transform().position();
  float turn = glm::degrees(std::atan2(d.x, d.z));
  // A positive tilt looks down, so the height difference is negated: a can 1 below and 5 ahead
  // gives about 11.3 degrees.
  float tilt = glm::degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
  cam->transform().SetLocalEulerAngles({tilt, turn, 0});
  booth->ClickDisparar();
  Frames(20);
  booth->ClickPararAguja();
  for (int f = 0; f < 120 && !aim->KnockedOver(); ++f) Frames(1);
  EXPECT_TRUE(aim->KnockedOver());
  // At least, not exactly, since the struck can may bring others down with it.
  EXPECT_GE(booth->ObtPuntos(), aim->iPuntos);
}
