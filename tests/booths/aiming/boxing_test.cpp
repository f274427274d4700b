/*
 * Drives the boxing booth through headless engine frames and checks a round from the first press
 * to the payout: charging, needle, punch, then the next round or the end screen. The table tests
 * use a bare Ctrl_JuegoBoxeo and need no scene. The others share a fixture whose SetUp adds the
 * finger module and whose Enter loads the scene and finds the booth and its button, so Enter must
 * come before a press. Input is a screen point left in finger->next, which takes effect as frames
 * run, so waits are counted in frames.
 */
#include "booths/aiming/boxing.h"

#include <gtest/gtest.h>

#include "../../common/booth_fixture.h"
#include "../../common/headless_game.h"
#include "../../common/fingers.h"

#include <cmath>
#include <optional>

#include "app/component_table.h"
#include "booths/kit/power_gauge.h"
#include "frame/game_manager.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

using Finger = jp::test::TapFinger;
using Phase = Ctrl_JuegoBoxeo::Phase;
}  // namespace

// The real booth scene, headless, with the tutorial already seen unless a test says otherwise.
class Boxing : public test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(7);
    finger = engine.AddModule(std::make_unique<Finger>());
  }
  void Enter(bool tutorialSeen = true) {
    LoadBooth(GameManager::boxeo, tutorialSeen);
    Frames(2);
    booth = engine.FindPath("Booth")->GetComponent<Ctrl_JuegoBoxeo>();
    ASSERT_NE(booth, nullptr);
    button = engine.FindPath("BoxHud/PunchButton");
    ASSERT_NE(button, nullptr);
  }
  std::optional<glm::vec2> ScreenPoint(GameObject* o) { return engine.ScreenPointOf(o); }
  // A real press and release on an object, two frames.
  void Press(GameObject* o) {
    auto p = ScreenPoint(o);
    ASSERT_TRUE(p.has_value()) << o->Path();
    finger->next = *p;
    Frames(2);
  }
  float ArrowY() { return booth->indicadorFuerza->imgFlecha->transform().localPosition().y; }

  // Borrowed: the engine owns the module. The two pointers below are null until Enter, which looks
  // them up again on each call.
  Finger* finger = nullptr;
  Ctrl_JuegoBoxeo* booth = nullptr;
  GameObject* button = nullptr;
};

TEST(BoxingTables, TicketsFollowTheLadderFromSixtyStepTwenty) {
  struct Case { int puntos, tickets; };
  // The gaps between thresholds widen by 20: 60, then 160 (+100), 280 (+120), 420 (+140), so 960
  // is the seventh and 1180 the eighth.
  for (Case c : {Case{0, 0}, {59, 0}, {60, 1}, {159, 1}, {160, 2}, {280, 3}, {420, 4}, {960, 7}, {1180, 8}}) {
    Ctrl_JuegoBoxeo b;
    b.sumaPuntos = c.puntos;
    EXPECT_EQ(b.ObtTickets(), c.tickets) << c.puntos;
    EXPECT_EQ(b.ObtTickets(), TicketLadder(c.puntos, 60, 20));
  }
}

TEST(BoxingTables, StrengthLevelsAndNeedleShare) {
  struct Case { float s; int level; };
  // Upper bounds are inclusive: 500 is still level 0, and 500.5 is already level 1.
  for (Case c : {Case{0, 0}, {500, 0}, {500.5f, 1}, {750, 1}, {751, 2}, {875, 2}, {876, 3}, {3000, 3}})
    EXPECT_EQ(Ctrl_JuegoBoxeo::HitLevel(c.s), c.level) << c.s;
  Ctrl_JuegoBoxeo b;
  b.posXMaxAguja = 200;
  EXPECT_FLOAT_EQ(b.NeedleShare(0), 1.0f);
  EXPECT_FLOAT_EQ(b.NeedleShare(200), 0.3f);
  EXPECT_FLOAT_EQ(b.NeedleShare(-200), 0.3f);
  // The share falls in a straight line from 1 at the centre to 0.3 at either end, so halfway is 1
  // - 0.7 / 2 = 0.65.
  EXPECT_FLOAT_EQ(b.NeedleShare(100), 0.65f);
}

TEST_F(Boxing, TheFirstPressOnlyOpensChargingAndTheChargeIsCappedAndDrains) {
  Enter();
  EXPECT_EQ(booth->txtFuerzaMin->text, "min 300");
  EXPECT_FLOAT_EQ(ArrowY(), -266);
  Press(button);
  EXPECT_EQ(booth->phase(), Phase::Charging);
  EXPECT_TRUE(booth->clickandoFuerza);
  EXPECT_FLOAT_EQ(booth->fuerzaAct, 0);
  for (int i = 0; i < 130; ++i) Press(button);  // 130 presses in 4.3 s: more than the cap
  EXPECT_LE(booth->fuerzaAct, booth->fuerzaMax);
  // Not an exact match with the cap, because strength also drains during the frames between
  // presses.
  EXPECT_GT(booth->fuerzaAct, booth->fuerzaMax - 1);
  float before = booth->fuerzaAct;
  Frames(60);
  EXPECT_NEAR(booth->fuerzaAct, before - 1.5f, 0.05f);
  // The charging clock ends 8 s after the first press; presses in the rest that follows change nothing.
  while (booth->clickandoFuerza) Frames(1);
  EXPECT_LT(booth->imgTiempo->fillAmount, 0.01f);
  float kept = booth->fuerzaAct;
  Press(button);
  // The rest after the clock outlasts these 22 frames, press included, and must be over within the
  // 90 that follow.
  Frames(20);
  EXPECT_EQ(booth->fuerzaAct, kept);
  EXPECT_EQ(booth->phase(), Phase::Charging);
  Frames(90);
  EXPECT_EQ(booth->phase(), Phase::Needle);
  EXPECT_TRUE(booth->marcadorHorizontal->activeSelf());
  EXPECT_FALSE(booth->indicadorFuerza->gameObject()->activeSelf());
}

// The charging clock's bar ticks 160 times and runs out 8 s after the first press whatever the frame rate
// (a phone at 30 frames a second, an uneven 60, a fast 120): the presses and the drain get the same 8 s.
TEST_F(Boxing, TheChargingClockTakesEightSecondsAtAnyFrameRate) {
  struct Case { const char* name; double a, b; };  // frames alternate a and b seconds
  for (Case c : {Case{"30 fps", 1.0 / 30, 1.0 / 30}, {"uneven 60 fps", 0.0155, 0.0178}, {"120 fps", 1.0 / 120, 1.0 / 120}}) {
    SCOPED_TRACE(c.name);
    // Reloads the booth, so each frame rate starts from an uncharged first round.
    Enter();
    Press(button);
    ASSERT_TRUE(booth->clickandoFuerza);
    double start = Time::timeAsDouble();
    float lastFill = booth->imgTiempo->fillAmount;
    int ticks = 0;
    for (int f = 0; booth->clickandoFuerza && f < 4000; ++f) {
      engine.Frame(f % 2 ? c.b : c.a);
      // A frame counts as one tick however far the bar fell. 160 ticks in 8 s are 0.05 s apart,
      // longer than the slowest frame here (0.033 s), so two ticks do not merge into one.
      if (booth->imgTiempo->fillAmount < lastFill) ++ticks, lastFill = booth->imgTiempo->fillAmount;
    }
    EXPECT_FALSE(booth->clickandoFuerza);
    EXPECT_NEAR(Time::timeAsDouble() - start, 8.0, std::max(c.a, c.b) + 0.035);  // the press's own frames
    EXPECT_NEAR(ticks, 160, 1);
  }
}

TEST_F(Boxing, ANeedleStoppedAtTheCentreKeepsTheWholeStrengthAndPassesTheRound) {
  Enter();
  Press(button);
  booth->fuerzaAct = 20;  // 20 x 30.333 = 606.66: level 1
  // No drain, so the 20 set above is still whole when the needle phase begins.
  booth->fuerzaQuitarSeg = 0;
  while (booth->phase() != Phase::Needle) Frames(1);
  booth->moviendoAguja = false;
  booth->goAguja->transform().SetLocalPosition({0, 70, 0});
  booth->moviendoAguja = true;
  // With no speed the needle stays at x = 0 through the frames of the press, where the share is 1.
  booth->velXAguja = 0;
  Press(button);
  EXPECT_EQ(booth->phase(), Phase::Punch);
  EXPECT_EQ(booth->sumaPuntos, 606);
  Frames(90);
  // 606.66 lies between 500 and 750, so the effect shown is the one at index 1.
  EXPECT_TRUE(booth->lPartGolpe[1]->activeSelf());
  Frames(45);
  // The sign rounds 606.66 up, while the points above drop the fraction.
  EXPECT_EQ(booth->txtFuerza->text, "607");
  Frames(200);
  EXPECT_EQ(booth->phase(), Phase::Waiting);
  EXPECT_EQ(booth->round(), 2);
  EXPECT_EQ(booth->txtFuerzaMin->text, "min 350");
  EXPECT_EQ(booth->txtFuerza->text, "0");
  // The test zeroed this drain earlier, so 0.35 shows that moving to round 2 writes it again.
  EXPECT_FLOAT_EQ(booth->fuerzaQuitarSeg, 0.35f);
  EXPECT_FALSE(booth->terminando);
}

namespace {
// A human-like player: about four presses a second while charging, and stops the needle once it is
// near the middle of the scale.
void Play(Engine& engine, Finger* finger, Ctrl_JuegoBoxeo* booth, glm::vec2 at) {
  double lastPress = -1;
  // Gives up after 240 s of frames, so a game that never ends fails the caller's check on
  // terminando instead of hanging.
  for (int f = 0; f < 60 * 240 && !booth->terminando; ++f) {
    double now = Time::timeAsDouble();
    bool press = false;
    bool charging = booth->phase() == Phase::Waiting || booth->phase() == Phase::Charging;
    if (charging && now - lastPress >= 0.25) press = true;
    if (booth->phase() == Phase::Needle && std::abs(booth->goAguja->transform().localPosition().x) < 40) press = true;
    // Spaces out presses in the needle phase too, where the condition above can hold for many
    // frames in a row.
    if (press && now - lastPress >= 0.1) {
      finger->next = at;
      lastPress = now;
    }
    engine.Frame(kFrame);
  }
}
}  // namespace

TEST_F(Boxing, ABotPlaysRoundsUntilAWeakPunchAndIsPaidTheLadderAndTheRecord) {
  Enter(false);
  ASSERT_TRUE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  Frames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Press(engine.FindPath("Hud/Tutorial/Ok"));
  Frames(40);
  ASSERT_FALSE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  ASSERT_EQ(Time::timeScale(), 1.0f);

  auto at = ScreenPoint(button);
  ASSERT_TRUE(at.has_value());
  Play(engine, finger, booth, *at);
  ASSERT_TRUE(booth->terminando);
  int puntos = booth->sumaPuntos;
  std::printf("bot: %d points in %d rounds\n", puntos, booth->round());
  EXPECT_GE(booth->round(), 2);
  EXPECT_EQ(engine.FindPath("BoxHud/Total/Points")->GetComponent<Label>()->text, std::to_string(puntos));
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(puntos));
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), TicketLadder(puntos, 60, 20));
  // The default of -1 cannot equal a points total, so a record that was never saved fails even for
  // a game of 0 points.
  EXPECT_EQ(Prefs::GetInt("record_boxeo", -1), puntos);
}
