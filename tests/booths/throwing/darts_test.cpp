// The darts booth's tests in one file: they share one fixture, its dart and balloon helpers and the
// table of flicks, so splitting them would spread those across files for no gain.
#include "booths/throwing/darts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "../../common/dart_aim.h"
#include "../../common/fingers.h"
#include "../../common/natural_flick.h"
#include "../../common/booth_fixture.h"
#include "../../common/headless_game.h"
#include "booths/throwing/balloon.h"
#include "booths/throwing/dart.h"
#include "booths/kit/power_gauge.h"
#include "frame/game_manager.h"
#include "frame/ticket_ladder.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
// The bot loops step the engine with this directly, so their frame counters and the 60 frames a
// second in Seconds() measure the same time.
constexpr double kFrame = 1.0 / 60;

// A finger that plays a list of steps, one a frame: press, move, hold still, lift.
class Hand : public Module {
public:
  struct Step {
    enum class Kind { Down, Move, Stay, Up } kind;
    glm::vec2 at{0.0f};
  };
  // Replaces whatever was still playing and starts at the first step. Called in the middle of a
  // stroke it would drop that stroke's Up, so callers wait for busy() to be false or run enough
  // frames first.
  void Play(std::vector<Step> steps) {
    script_ = std::move(steps);
    next_ = 0;
  }
  // Turns false as soon as the last step has been handed out, and is false for an empty script
  // too.
  bool busy() const { return next_ < script_.size(); }
  void PollInput() override {
    if (next_ >= script_.size()) return;
    const Step& s = script_[next_++];
    if (s.kind == Step::Kind::Down) Input::PointerDown(s.at);
    if (s.kind == Step::Kind::Move) Input::SetPointer(s.at);
    if (s.kind == Step::Kind::Up) Input::PointerUp(s.at);
  }

private:
  std::vector<Step> script_;
  size_t next_ = 0;
};
using K = Hand::Step::Kind;

// A straight stroke of `frames` frames from a press at `from` to a release at `to`.
std::vector<Hand::Step> Stroke(glm::vec2 from, glm::vec2 to, int frames) {
  // The press takes a frame of its own and so does the lift, so a stroke lasts `frames` + 2
  // frames: 12 for a stroke of 10. Tests that count frames after Play rely on this.
  std::vector<Hand::Step> s{{K::Down, from}};
  // Starts at 1 because the press is already at `from`; the last move, i == frames, lands exactly
  // on `to`, so the lift adds no travel.
  for (int i = 1; i <= frames; ++i) s.push_back({K::Move, glm::mix(from, to, float(i) / float(frames))});
  s.push_back({K::Up, to});
  return s;
}

// The pointers are borrowed: the engine owns the hand, the loaded booth its dart. `booth` and
// `dart` are null until Enter() has run, so each test calls it first.
class Dardos : public test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(5);
    hand = engine.AddModule(std::make_unique<Hand>());
  }
  void TearDown() override {
    // Instance is static and would carry over into the next test of the same process, so it is
    // cleared before the base class takes the rest down.
    Ctrl_JuegoDardos::Instance = nullptr;
    BoothFixture::TearDown();
  }
  void Enter(bool tutorialSeen = true) {
    // The order matters: the booth is loaded, two frames run, and only then are Instance and the
    // dart looked up.
    LoadBooth(GameManager::dardos, tutorialSeen);
    Frames(2);
    booth = Ctrl_JuegoDardos::Instance.get();
    ASSERT_NE(booth, nullptr);
    ASSERT_GE(booth->lGlobos.size(), 12u);
    dart = engine.FindPath("Booth/Dart")->GetComponent<Ctrl_Dardo>();
    ASSERT_NE(dart, nullptr);
  }
  // Rounds rather than truncates, so that a float product a hair under a whole number does not
  // cost a frame: 1.55 s gives 93 frames.
  void Seconds(float s) { Frames(int(std::lround(s * 60))); }
  std::vector<Ctrl_Globo*> Balloons() {
    std::vector<Ctrl_Globo*> out;
    for (auto& g : booth->lGlobos) out.push_back(g.get());
    return out;
  }
  std::vector<Ctrl_Globo*> WholeGold() {
    // The list is a copy made at the time of the call, so a loop over WholeGold() may burst
    // balloons as it goes without disturbing its own iteration.
    std::vector<Ctrl_Globo*> out;
    for (auto* g : Balloons())
      if (g->deOro && !g->burst()) out.push_back(g);
    return out;
  }
  Ctrl_Globo* WholePlain() {
    // Takes the first match in the order of lGlobos, so repeated calls with a burst between them
    // walk through the plain balloons; null once none is left.
    for (auto* g : Balloons())
      if (!g->deOro && !g->burst()) return g;
    return nullptr;
  }
  // A dart's arrival, as the physics reports it to the balloon.
  void Burst(Ctrl_Globo* g) { g->OnTriggerEnter(nullptr); }
  // A harmless throw: straight down onto the counter.
  void ThrowDown() {
    // TirarArrastrando is called directly, without a finger, so the helper itself checks that
    // there is a dart to throw. The dart is back about 1.5 s after a throw, which is why tests
    // wait 1.6 s between two calls.
    ASSERT_TRUE(DartInHand());
    booth->TirarArrastrando({0, -1});
  }
  // The dart in hand is one object that is switched off while it is away; the thrown darts are
  // separate objects, listed by RoundDarts().
  bool DartInHand() const { return booth->pfDardo->activeSelf(); }
  int WhiteIcons() const {
    int n = 0;
    // Counts an icon as a dart left when its red channel is exactly 1. The colour of a spent icon
    // must therefore keep its red below 1, or it would be counted as well.
    for (auto& i : booth->lImgTirosDardos) n += i->color.r == 1.0f;
    return n;
  }
  std::optional<glm::vec2> ScreenOf(GameObject* o) {
    // Any module may know where an object is drawn, so each is asked in turn and the first answer
    // wins. The result is empty when none of them places the object on the screen.
    for (auto& m : engine.modules())
      if (auto p = m->ScreenPointOf(o)) return p;
    return std::nullopt;
  }
  void CloseTutorial() {
    ASSERT_TRUE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
    Frames(3);
    // The open tutorial stops game time, so a scale of 0 here and 1 after the tap shows that the
    // panel both paused the game and released it.
    ASSERT_EQ(Time::timeScale(), 0.0f);
    auto ok = ScreenOf(engine.FindPath("Hud/Tutorial/Ok"));
    ASSERT_TRUE(ok.has_value());
    hand->Play({{K::Down, *ok}, {K::Up, *ok}});
    // Two of these frames play the tap; the others leave the panel time to close.
    Frames(40);
    ASSERT_FALSE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
    ASSERT_EQ(Time::timeScale(), 1.0f);
  }
  void ExpectEndScreenPays() {
    int points = booth->ObtPuntos();
    EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
    EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(points));
    EXPECT_EQ(GameManager::Instance->ObtNumTickets(), TicketLadder(points, 1, 1));
    // The default of -1 tells a missing record from a record of 0, so a game that ends without a
    // single point must still have written one.
    EXPECT_EQ(Prefs::GetInt("record_dardos", -1), points);
  }

  // Where a dart pushed with `force` from the world point `from` crosses the depth z (jp::test::DartLanding).
  std::optional<glm::vec2> Landing(glm::vec3 from, glm::vec3 force, float z) {
    return jp::test::DartLanding(booth->pfDardo->GetComponent<Rigidbody>()->mass, from, force, z);
  }
  // A flick from the dart in hand toward the balloon's place on screen: first straight at it, as long as it
  // takes to reach the balloon's height, then corrected by the throw's own law for the sideways drift of a
  // long throw. Returns the stroke (screen pixels).
  std::pair<glm::vec2, glm::vec2> FlickToward(Ctrl_Globo* target) {
    // Needs the dart in hand to be on the screen, since the optional is dereferenced unchecked.
    glm::vec2 from = *ScreenOf(booth->pfDardo.get());
    glm::vec3 t = target->transform().position();
    glm::vec2 aim = glm::vec2(Camera::main()->WorldToScreenPoint(t));
    glm::vec2 v = jp::test::DartFlickTo(booth, t, glm::normalize(aim - from));
    // The flick comes back in inches, so it is scaled by the screen's dpi to give pixels.
    return {from, from + v * Screen::dpi()};
  }
  // Throws the dart in hand away into the counter.
  void FlickDown() {
    glm::vec2 from = *ScreenOf(booth->pfDardo.get());
    hand->Play(Stroke(from, from + glm::vec2(0, -Screen::dpi()), 8));
  }

  Hand* hand = nullptr;
  Ctrl_JuegoDardos* booth = nullptr;
  Ctrl_Dardo* dart = nullptr;
};

// ------------------------------------------------------------------------------------- rules and rounds

TEST_F(Dardos, PlainBalloonsOfRoundOnePayOneEachAndTheTicketsFollowTheLadder) {
  Enter();
  // Each further ticket costs one point more than the one before: they come at 1, 4, 8, 13 and 19
  // points, so 3 points still pay one ticket and 4 pay two.
  struct Case {
    int points, tickets;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {8, 3}, {13, 4}, {19, 5}};
  // Counts across all the cases, so each case bursts only the difference: going from 4 to 8 points
  // bursts four more balloons.
  int burst = 0;
  for (auto& c : cases) {
    for (; burst < c.points; ++burst) Burst(WholePlain());
    EXPECT_EQ(booth->ObtPuntos(), c.points);
    EXPECT_EQ(booth->ObtTickets(), c.tickets) << c.points << " points";
  }
  EXPECT_EQ(booth->txtPuntos->text, "19");
  EXPECT_EQ(booth->Round(), 1) << "plain balloons never end a round";
}

TEST_F(Dardos, EachRoundPaysItsNumberAndBringsMoreGoldUpToEight) {
  Enter();
  // Gold balloons, plain points and gold points by round; the sweep quickens by 100 a round.
  struct Case {
    int round, gold, plain, goldPoints;
  };
  std::vector<Case> cases;
  // The integer division gives gold counts of 1, 1, 2, 2 and so on up to 8 in rounds 15 and 16. A
  // plain balloon pays the round number and a gold one 4 more, so in round 3 they pay 3 and 7.
  for (int r = 1; r <= 16; ++r) cases.push_back({r, std::min((r + 1) / 2, 8), r, r + 4});
  for (const Case& c : cases) {
    ASSERT_EQ(booth->Round(), c.round);
    EXPECT_EQ(int(WholeGold().size()), c.gold) << "round " << c.round;
    EXPECT_FLOAT_EQ(booth->sweep.velFuerza, 1000.0f + 100.0f * float(c.round - 1));
    EXPECT_EQ(WhiteIcons(), 3);
    // Every round must start with the whole board restored: shown, able to be hit, with its
    // explosion off and in a material that fits its kind.
    for (auto* g : Balloons()) {
      EXPECT_TRUE(g->GetComponent<MeshRenderer>()->enabled());
      EXPECT_TRUE(g->GetComponent<MeshCollider>()->enabled());
      EXPECT_FALSE(g->goPartExplosion->activeSelf());
      const Material& m = g->GetComponent<MeshRenderer>()->material;
      if (g->deOro) {
        EXPECT_EQ(m, booth->matOro);
      } else {
        EXPECT_NE(std::find(booth->lMatNormales.begin(), booth->lMatNormales.end(), m), booth->lMatNormales.end());
      }
    }
    int before = booth->ObtPuntos();
    Burst(WholePlain());
    EXPECT_EQ(booth->ObtPuntos(), before + c.plain) << "round " << c.round;
    // The gold balloons are listed before the first one bursts, so the index tells which is the
    // last. In round 3 there are two: the first must leave ChangingRound() false, the second must
    // make it true.
    auto gold = WholeGold();
    for (size_t i = 0; i < gold.size(); ++i) {
      before = booth->ObtPuntos();
      Burst(gold[i]);
      EXPECT_EQ(booth->ObtPuntos(), before + c.goldPoints) << "round " << c.round;
      EXPECT_EQ(booth->ChangingRound(), i + 1 == gold.size()) << "only the last gold balloon ends the round";
    }
    EXPECT_TRUE(engine.FindPath("Hud/Round")->activeSelf());
    // The round change is over within 1.55 s, but its banner may stay up a little longer; after
    // 2.1 s in all it must be gone. Other tests wait 2.1 s to get past both.
    Seconds(1.55f);
    EXPECT_FALSE(booth->ChangingRound());
    Seconds(0.55f);
    EXPECT_FALSE(engine.FindPath("Hud/Round")->activeSelf());
  }
}

TEST_F(Dardos, ABurstBalloonStaysBurstAndPaysOnceUntilTheNextRound) {
  Enter();
  Ctrl_Globo* g = WholePlain();
  Burst(g);
  Burst(g);  // a second collider of the same dart, or a later dart
  EXPECT_EQ(booth->ObtPuntos(), 1);
  EXPECT_TRUE(g->burst());
  EXPECT_FALSE(g->GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(g->GetComponent<MeshCollider>()->enabled());
  EXPECT_TRUE(g->goPartExplosion->activeSelf());
  ThrowDown();
  // Long enough for the dart to come back to the hand, the moment at which a wrong reset of the
  // board would show.
  Seconds(1.6f);
  EXPECT_TRUE(g->burst()) << "a new dart is not a new round";
  for (auto* gold : WholeGold()) Burst(gold);
  Seconds(1.6f);
  EXPECT_FALSE(g->burst());
  EXPECT_TRUE(g->GetComponent<MeshCollider>()->enabled());
  EXPECT_FALSE(g->goPartExplosion->activeSelf());
  EXPECT_TRUE(booth->RoundDarts().empty()) << "the darts of the round are cleared away";
}

TEST_F(Dardos, TheLastDartOnTheLastGoldBringsTheNextRoundNotTheEnd) {
  Enter();
  ThrowDown();
  Seconds(1.6f);
  ThrowDown();
  Seconds(1.6f);
  ThrowDown();
  EXPECT_EQ(WhiteIcons(), 0);
  // The two waits overlap here. The gold bursts 0.3 s after the throw, so at 1.6 s the wait after
  // the throw has run out while the round change is only 1.3 s old. Half a second later that
  // change is 1.8 s old and must have given the dart back.
  Seconds(0.3f);
  Burst(WholeGold().front());
  Seconds(1.3f);  // past the 1.5 s after the throw
  EXPECT_FALSE(booth->terminando);
  EXPECT_FALSE(DartInHand()) << "the round change rearms the dart, not the wait after the throw";
  Seconds(0.5f);
  EXPECT_EQ(booth->Round(), 2);
  EXPECT_TRUE(DartInHand());
  EXPECT_EQ(WhiteIcons(), 3);
  EXPECT_FALSE(booth->terminando);
}

TEST_F(Dardos, GoldThatIsNotTheLastGivesADartBackButNeverAboveThree) {
  Enter();
  // Round one has a single gold balloon, whose burst would end the round. The board is reset and
  // given three, so that two of them can burst without a round change.
  for (auto* g : Balloons()) g->ReiniciarGlobo();
  booth->SetGlobosOro(3);
  auto gold = WholeGold();
  ASSERT_EQ(gold.size(), 3u);
  Burst(gold[0]);
  EXPECT_EQ(WhiteIcons(), 3) << "all darts in hand: no count above the maximum";
  for (int i = 0; i < 3; ++i) {
    ThrowDown();
    // The first two throws wait for the dart to return. The last waits only 0.3 s, so that the
    // gold balloon bursts before the 1.5 s that would end the game are over.
    Seconds(i < 2 ? 1.6f : 0.3f);
  }
  EXPECT_EQ(WhiteIcons(), 0);
  Burst(gold[1]);  // the last dart pops a gold balloon that is not the last
  EXPECT_EQ(WhiteIcons(), 1);
  Seconds(1.3f);
  EXPECT_TRUE(DartInHand());
  EXPECT_FALSE(booth->terminando);
  EXPECT_EQ(booth->Round(), 1);
}

TEST_F(Dardos, TheGameEndsOneAndAHalfSecondsAfterALastDartThatPopsNoGold) {
  Enter();
  ThrowDown();
  Seconds(1.6f);
  ThrowDown();
  Seconds(1.6f);
  ThrowDown();
  Seconds(0.2f);
  Burst(WholePlain());  // a plain balloon changes nothing
  // Brings the time since the last throw to 1.35 s, just before the end; the 0.2 s below makes it
  // 1.55 s, just after.
  Seconds(1.15f);
  EXPECT_FALSE(booth->terminando);
  Seconds(0.2f);
  ASSERT_TRUE(booth->terminando);
  EXPECT_FALSE(DartInHand());
  ExpectEndScreenPays();
  booth->DispararDown();
  EXPECT_FALSE(booth->sweep.pulsadoDisparar) << "no darts, no sweep";
}

// ----------------------------------------------------------------------------------------- the throws

TEST_F(Dardos, TheReleasePointDriftsTheDartSideways) {
  Enter();
  Rigidbody* body = booth->pfDardo->GetComponent<Rigidbody>();
  // The force acts for one physics step, so the speed it gives is force times step time divided by
  // mass.
  const float dv = 2500 * Time::fixedDeltaTime() / body->mass;  // velocity per unit of the force law
  struct Case {
    float localX;
    float drift;  // r
  } cases[] = {{dart->minX, -1}, {(dart->minX + dart->maxX) / 2, 0}, {dart->maxX, 1}};
  for (const Case& c : cases) {
    glm::vec3 p = booth->pfDardo->transform().localPosition();
    // The dart is placed by hand so that only the release point differs between the cases; the
    // zero flick leaves just the fixed forward push of 0.5 and the sideways 0.1 times the drift.
    booth->pfDardo->transform().SetLocalPosition({c.localX, p.y, p.z});
    EXPECT_FLOAT_EQ(dart->posXRelativo(), c.drift);
    booth->TirarArrastrando({0, 0});  // a finger that rested before it lifted
    GameObject* thrown = booth->RoundDarts().back().get();
    // A drag throw flies with its box collider off, while a throw by the fire control keeps it on,
    // as the fire control's test checks.
    EXPECT_FALSE(thrown->GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(thrown->GetComponent<Rigidbody>()->useGravity);
    Frames(2);  // at least one physics step
    // Only x and z are compared: gravity is on, so y depends on how many physics steps have run.
    glm::vec3 v = thrown->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, 0.1f * c.drift * dv, 1e-3f) << "x " << c.localX;
    EXPECT_NEAR(v.z, 0.5f * dv, 1e-3f);
    Seconds(1.6f);
  }
}

TEST_F(Dardos, AFingerThatRestsBeforeLiftingStillThrowsTheDartForward) {
  Enter();
  auto at = ScreenOf(booth->pfDardo.get());
  ASSERT_TRUE(at.has_value());
  glm::vec2 top = *at + glm::vec2(0, Screen::dpi() * 0.6f);  // 4.2 m of travel: past the top of the box
  std::vector<Hand::Step> steps = Stroke(*at, top, 6);
  // Drops the lift that Stroke put at the end, so that 20 still frames can go in before it. The
  // speed of the stroke must have faded by the time the finger lifts.
  steps.pop_back();
  for (int i = 0; i < 20; ++i) steps.push_back({K::Stay});
  steps.push_back({K::Up, top});
  hand->Play(steps);
  // Stops at the first frame that shows a thrown dart, so its height is read right at the release.
  // The script has 28 steps, so 40 frames are enough.
  for (int i = 0; i < 40 && booth->RoundDarts().empty(); ++i) Frames(1);
  ASSERT_EQ(booth->RoundDarts().size(), 1u);
  GameObject* thrown = booth->RoundDarts().back().get();
  EXPECT_FLOAT_EQ(thrown->transform().localPosition().y, dart->maxY) << "the dart followed the finger to the top";
  Frames(2);
  Rigidbody* rb = thrown->GetComponent<Rigidbody>();
  EXPECT_NEAR(rb->velocity().z, 0.5f * 2500 * Time::fixedDeltaTime() / rb->mass, 1e-3f);
  EXPECT_FALSE(DartInHand());
}

TEST_F(Dardos, TheFireControlSweepsThenThrowsAtItsAngleAndIgnoresPressesWhenNotReady) {
  Enter();
  GameObject* fire = engine.FindPath("Booth/Fire");
  auto at = ScreenOf(fire);
  ASSERT_TRUE(at.has_value());
  hand->Play({{K::Down, *at}, {K::Up, *at}});
  Frames(2);
  ASSERT_TRUE(booth->sweep.pulsadoDisparar);
  Image* arrow = booth->indicadorFuerza->imgFlecha.get();
  Seconds(0.5f);
  // 30 frames from the wait and 2 from the tap make 32, or about 533. The tolerance of 20 allows
  // for one frame more or less, about 17.
  EXPECT_NEAR(booth->sweep.fuerzaAct, 1000 * 32 / 60.0f, 20) << "1000 a second";
  // The arrow runs from -266 at strength 0 to 266 at 1100; at 533 it stands near -8.
  EXPECT_NEAR(arrow->transform().localPosition().y, -266 + 532 * booth->sweep.fuerzaAct / 1100, 0.01f);

  // The pause hides the gauge, which sits in the shared interface above the pause panel's level.
  booth->Pausar(true);
  Frames(1);
  EXPECT_FALSE(booth->indicadorFuerza->gameObject()->activeSelf());
  float held = booth->sweep.fuerzaAct;
  Frames(10);
  EXPECT_EQ(booth->sweep.fuerzaAct, held) << "the sweep stands still while paused";
  booth->Pausar(false);
  Frames(1);
  EXPECT_TRUE(booth->indicadorFuerza->gameObject()->activeSelf());

  hand->Play({{K::Down, *at}, {K::Up, *at}});
  // One frame plays only the press of the tap, so this also shows that the dart leaves on the
  // press and not on the lift.
  Frames(1);
  ASSERT_EQ(booth->RoundDarts().size(), 1u);
  EXPECT_FALSE(booth->sweep.pulsadoDisparar);
  GameObject* thrown = booth->RoundDarts().back().get();
  EXPECT_TRUE(thrown->GetComponent<BoxCollider>()->enabled());
  // Read after the sweep has stopped, when fuerzaAct still holds the strength of the throw.
  float f = booth->sweep.fuerzaAct * booth->multiplicadorFuerza;
  Frames(2);
  Rigidbody* rb = thrown->GetComponent<Rigidbody>();
  float a = glm::radians(booth->anguloDisparo);
  EXPECT_NEAR(rb->velocity().x, 0, 1e-4f);
  EXPECT_NEAR(rb->velocity().z, std::cos(a) * f * Time::fixedDeltaTime() / rb->mass, 1e-2f);
  EXPECT_EQ(WhiteIcons(), 2);

  Frames(1);
  hand->Play({{K::Down, *at}, {K::Up, *at}});  // the dart in hand is not back yet
  Frames(2);
  EXPECT_FALSE(booth->sweep.pulsadoDisparar);
  EXPECT_EQ(booth->RoundDarts().size(), 1u);
}

TEST_F(Dardos, ADragThrowStopsARunningSweep) {
  Enter();
  booth->DispararDown();
  ASSERT_TRUE(booth->sweep.pulsadoDisparar);
  Seconds(0.3f);
  auto at = ScreenOf(booth->pfDardo.get());
  ASSERT_TRUE(at.has_value());
  hand->Play(Stroke(*at, *at + glm::vec2(0, Screen::dpi()), 10));
  // The stroke takes 12 frames; one more lets the release take effect.
  Frames(13);
  EXPECT_EQ(booth->RoundDarts().size(), 1u);
  EXPECT_FALSE(booth->sweep.pulsadoDisparar);
}

TEST_F(Dardos, AThumbFlickOfAnInchReachesTheMiddleAndAGentleOneFallsShort) {
  Enter();
  // Straight-up strokes of 0.2 s from the dart in hand, and where the dart comes to rest.
  struct Case {
    float inches;
    float minY, maxY;  // world height of the stuck dart
  } cases[] = {{0.35f, -1, 21}, {0.9f, 30, 40}, {1.0f, 31, 42}};
  for (const Case& c : cases) {
    glm::vec2 from = *ScreenOf(booth->pfDardo.get());
    hand->Play(Stroke(from, from + glm::vec2(0, c.inches * Screen::dpi()), 10));
    Frames(12);
    ASSERT_FALSE(booth->RoundDarts().empty());
    GameObject* thrown = booth->RoundDarts().back().get();
    Seconds(1.5f);
    ASSERT_TRUE(thrown->GetComponent<Ctrl_Dardo>()->stuck()) << c.inches << " inch";
    float y = thrown->transform().position().y;
    EXPECT_GE(y, c.minY) << c.inches << " inch";
    EXPECT_LE(y, c.maxY) << c.inches << " inch";
    for (auto* g : WholeGold()) Burst(g);  // a fresh round and darts for the next case
    Seconds(2.1f);
  }
  // The drift of a release at either edge of the box shows, and keeps an upward inch on the board.
  const float halfBoard = 2.5f * 5.1f;
  // Both ends use the same checks through the absolute value: the dart must land more than one
  // unit further out than it was released, yet within 12.75 units of the middle.
  for (float x : {dart->minX, dart->maxX}) {
    glm::vec3 p = booth->pfDardo->transform().localPosition();
    booth->pfDardo->transform().SetLocalPosition({x, dart->maxY, p.z});
    booth->TirarArrastrando({0, 1});
    GameObject* thrown = booth->RoundDarts().back().get();
    Seconds(1.6f);
    float landed = thrown->transform().position().x;
    EXPECT_GT(std::abs(landed), std::abs(x) + 1) << "the drift is visible";
    EXPECT_LT(std::abs(landed), halfBoard) << "and stays on the board";
  }
}

TEST_F(Dardos, ADartThatPopsABalloonFliesOnToTheCorkAndIsNeverTakenAgain) {
  Enter();
  // 1.2 in straight up bursts plain balloons of the middle rows (a shorter flick finds this seed's gold one,
  // whose round change would clear the thrown darts).
  glm::vec2 from = *ScreenOf(booth->pfDardo.get());
  hand->Play(Stroke(from, from + glm::vec2(0, 1.2f * Screen::dpi()), 9));
  Frames(12);
  ASSERT_EQ(booth->RoundDarts().size(), 1u);
  GameObject* thrown = booth->RoundDarts().back().get();
  Seconds(1.6f);
  ASSERT_GT(booth->ObtPuntos(), 0) << "the flick burst a balloon";
  ASSERT_TRUE(thrown->GetComponent<Ctrl_Dardo>()->stuck());
  // The board leans back: how far the tip stands behind the cork's front face, along the face's normal.
  const Transform& cork = engine.FindPath("Stall/Board/Face/Cork")->transform();
  const glm::vec3 corkFace = cork.position() - cork.forward() * 1.0f;
  // The cork's forward axis points into the board, so the product is negative in front of the
  // face. The tip may stand less than one unit before it.
  EXPECT_GT(glm::dot(thrown->transform().position() - corkFace, cork.forward()), -1.0f)
      << "stuck in the cork, not where the balloon was";
  ASSERT_TRUE(DartInHand());

  // A press on the dart in the cork, and a stroke from there: nothing is taken, nothing thrown or burst.
  const glm::vec3 stuckAt = thrown->transform().position();
  const int points = booth->ObtPuntos();
  auto on = ScreenOf(thrown);
  ASSERT_TRUE(on.has_value());
  hand->Play(Stroke(*on, *on + glm::vec2(0, -Screen::dpi()), 10));
  // Six of the stroke's 12 frames: the finger is still down, the only time at which a dart wrongly
  // picked up would show as moving.
  Frames(6);
  EXPECT_FALSE(thrown->GetComponent<Ctrl_Dardo>()->moviendoDardo());
  Frames(10);
  Seconds(1.6f);
  // Compared exactly, because a dart stuck in the cork must not move at all.
  EXPECT_EQ(thrown->transform().position(), stuckAt);
  EXPECT_EQ(booth->RoundDarts().size(), 1u) << "no second throw from a dart already thrown";
  EXPECT_EQ(booth->ObtPuntos(), points);
}

// ------------------------------------------------------------------------------------------ play tests

TEST_F(Dardos, ABotFlickingAtTheGoldBalloonsReachesRoundThreeAndIsPaid) {
  Enter(false);
  CloseTutorial();
  EXPECT_EQ(WhiteIcons(), 3) << "closing the tutorial threw nothing";
  int flicks = 0, goldHits = 0, waited = 0;
  float lastRound = 0;
  for (int f = 0; f < 60 * 60 && !booth->terminando; ++f) {
    // Counts the frames in a row with a dart in hand and an idle finger; anything else sets it
    // back to 0. The bot flicks after 13 of them.
    waited = DartInHand() && !hand->busy() ? waited + 1 : 0;
    if (waited > 12) {
      waited = 0;
      if (booth->Round() >= 3) {
        FlickDown();  // enough: the bot throws its darts away to see the end
      } else {
        auto gold = WholeGold();
        ASSERT_FALSE(gold.empty());
        auto [from, to] = FlickToward(gold.front());
        hand->Play(Stroke(from, to, 10));
        ++flicks;
        int before = int(WholeGold().size());
        Frames(1);
        // Waits up to 60 more frames for a gold balloon to burst. ChangingRound() is checked too,
        // as the last gold balloon starts a round change, after which the count may rise again. A
        // flick counts as one hit however many it bursts.
        for (int k = 0; k < 60 && !booth->ChangingRound() && int(WholeGold().size()) == before; ++k) Frames(1);
        goldHits += booth->ChangingRound() || int(WholeGold().size()) < before;
      }
    }
    lastRound = float(booth->Round());
    engine.Frame(kFrame);
  }
  ASSERT_TRUE(booth->terminando);
  Frames(30);
  std::printf("aiming bot: %d points, round %.0f, %d flicks, %d gold hits\n", booth->ObtPuntos(), lastRound, flicks,
              goldHits);
  EXPECT_GE(booth->Round(), 3);
  EXPECT_GE(goldHits, 2);
  ExpectEndScreenPays();
}

TEST_F(Dardos, ABotUsingOnlyTheFireControlBurstsBalloons) {
  Enter();
  GameObject* fire = engine.FindPath("Booth/Fire");
  auto at = ScreenOf(fire);
  ASSERT_TRUE(at.has_value());
  // The strength that lands on a whole balloon of the straight-ahead column, from the middle upward (a dart
  // stuck lower would stand in the way of a higher throw), read off the gauge's arrow as a player would.
  const float a = glm::radians(booth->anguloDisparo);
  const glm::vec3 rest = booth->pfDardo->transform().position();
  auto arrowFor = [&](Ctrl_Globo* target) {
    glm::vec3 t = target->transform().position();
    // Searches by halving, which relies on a stronger throw landing higher. A throw that never
    // reaches the target's depth has no landing and counts as too weak, so the lower bound moves
    // up.
    float lo = booth->sweep.fuerzaMin, hi = booth->sweep.fuerzaMax;
    for (int i = 0; i < 30; ++i) {
      float mid = (lo + hi) / 2, f = mid * booth->multiplicadorFuerza;
      auto land = Landing(rest, {0, std::sin(a) * f, std::cos(a) * f}, t.z - 1.0f);
      (land && land->y > t.y ? hi : lo) = mid;
    }
    float want = (lo + hi) / 2;
    // The strength is turned into an arrow height on the gauge's scale, because the arrow is all
    // the bot watches while the sweep runs.
    return -266 + 532 * (want - booth->sweep.fuerzaMin) / (booth->sweep.fuerzaMax - booth->sweep.fuerzaMin);
  };
  auto nextTarget = [&]() -> Ctrl_Globo* {
    Ctrl_Globo* best = nullptr;
    float bestDy = 1e9f;
    for (auto* g : Balloons()) {
      glm::vec3 t = g->transform().position();
      float dy = t.y - 34;
      // Keeps to the dart's own column, as this throw has no sideways part, and takes the lowest
      // whole balloon above height 34.
      if (!g->burst() && std::abs(t.x - rest.x) < 0.01f && dy > 0 && dy < bestDy) best = g, bestDy = dy;
    }
    return best;
  };
  Image* arrow = booth->indicadorFuerza->imgFlecha.get();
  int presses = 0, waited = 0;
  float lastY = -1e9f, wantY = 0;
  for (int f = 0; f < 40 * 60 && !booth->terminando; ++f) {
    float y = arrow->transform().localPosition().y;
    bool rising = y > lastY;
    lastY = y;
    if (!hand->busy()) {
      if (!booth->sweep.pulsadoDisparar) {
        waited = DartInHand() ? waited + 1 : 0;
        if (waited > 10) {
          Ctrl_Globo* target = nextTarget();
          ASSERT_NE(target, nullptr);
          wantY = arrowFor(target);
          hand->Play({{K::Down, *at}, {K::Up, *at}});
          ++presses;
          waited = 0;
        }
      } else if (rising && y >= wantY - 8) {
        hand->Play({{K::Down, *at}, {K::Up, *at}});
        ++presses;
      }
    }
    engine.Frame(kFrame);
  }
  std::printf("fire bot: %d points, round %d, %d presses\n", booth->ObtPuntos(), booth->Round(), presses);
  EXPECT_GE(booth->ObtPuntos(), 2) << "the sweep throws burst balloons";
}

TEST_F(Dardos, ABotFlickingAtRandomEndsTheGame) {
  Enter();
  int flicks = 0, waited = 0;
  for (int f = 0; f < 120 * 60 && !booth->terminando; ++f) {
    waited = DartInHand() && !hand->busy() ? waited + 1 : 0;
    if (waited > 8) {
      waited = 0;
      glm::vec2 from = *ScreenOf(booth->pfDardo.get());
      // Any direction and lengths from zero up, so strokes too short to throw and strokes away
      // from the board are tried too. `flicks` therefore counts strokes, not darts thrown.
      float angle = Random::Range(0.0f, 6.2832f), inches = Random::Range(0.0f, 2.6f);
      glm::vec2 to = from + glm::vec2(std::cos(angle), std::sin(angle)) * inches * Screen::dpi();
      hand->Play(Stroke(from, to, Random::Range(3, 16)));
      ++flicks;
    }
    engine.Frame(kFrame);
  }
  ASSERT_TRUE(booth->terminando) << flicks << " flicks";
  Frames(30);
  std::printf("random bot: %d points, round %d, %d flicks\n", booth->ObtPuntos(), booth->Round(), flicks);
  ExpectEndScreenPays();
  // A round change clears the thrown darts, so these are the ones from the last round.
  for (auto& d : booth->RoundDarts()) {
    Rigidbody* rb = d->GetComponent<Rigidbody>();
    EXPECT_TRUE(rb->isKinematic) << "every thrown dart came to rest somewhere";
  }
}

}  // namespace

// ------------------------------------------------------------------------------------------ survey

// Natural flicks up the board through real input, and where they land: run by hand when the scene's
// tuning changes (--gtest_also_run_disabled_tests --gtest_filter=*Survey*).
TEST_F(Dardos, DISABLED_Survey) {
  Enter();
  // Read once and used as the start of every flick below, so the survey relies on the dart
  // returning to the same place on the screen.
  glm::vec2 from = *ScreenOf(booth->pfDardo.get());
  const float dpi = Screen::dpi();
  std::printf("dart on screen at %.2f, %.2f in; dpi %.1f\n", from.x / dpi, from.y / dpi, dpi);
  for (int row : {0, 2, 4}) {
    // The balloons are listed in rows of five, so + 2 picks the middle one: 2, 12 and 22.
    glm::vec3 t = booth->lGlobos[size_t(row * 5 + 2)]->transform().position();
    glm::vec2 s = glm::vec2(Camera::main()->WorldToScreenPoint(t));
    std::printf("row %d centre on screen %.2f in above the dart (world y %.1f)\n", row, (s.y - from.y) / dpi, t.y);
  }
  auto throwOne = [&](const test::NaturalFlick& f, int* burstCount, glm::vec3* landed) {
    if (!DartInHand()) {
      LoadBooth(GameManager::dardos, true);
      Frames(2);
      booth = Ctrl_JuegoDardos::Instance.get();
    }
    for (auto* g : Balloons()) g->ReiniciarGlobo();
    int before = 0;
    for (auto* g : Balloons()) before += g->burst();
    std::vector<Hand::Step> steps{{K::Down, f.from}};
    auto path = test::FlickPath(f, dpi);
    for (auto& p : path) steps.push_back({K::Move, p});
    steps.push_back({K::Up, path.back()});
    size_t darts = booth->RoundDarts().size();
    hand->Play(steps);
    Frames(int(steps.size()) + 1);
    // No new dart means the stroke threw nothing. That is reported as -1, apart from 0 for a dart
    // that burst nothing, and `landed` keeps the caller's value.
    if (booth->RoundDarts().size() == darts) {
      *burstCount = -1;
      return;
    }
    GameObject* thrown = booth->RoundDarts().back().get();
    Seconds(1.6f);
    int after = 0;
    for (auto* g : Balloons()) after += g->burst();
    *burstCount = after - before;
    *landed = thrown ? thrown->transform().position() : glm::vec3(-99);
    if (booth->ChangingRound()) Seconds(2.1f);
  };
  std::printf("straight up, 0.15 s:\n");
  std::vector<std::pair<float, float>> reach;  // flick length, landing height
  for (float in : {0.3f, 0.5f, 0.6f, 0.8f, 1.0f, 1.2f, 1.5f, 1.8f, 2.0f, 2.5f, 3.0f}) {
    int b = 0;
    glm::vec3 l(0);
    throwOne({from, 0, in, 0.15f, 0}, &b, &l);
    // Only flicks of up to 2 inches go into the table, so lengthFor below never asks for a longer
    // one.
    if (in <= 2.0f) reach.push_back({in, l.y});
    std::printf("  %.1f in: burst %d, stuck at x %.1f y %.1f z %.1f\n", in, b, l.x, l.y, l.z);
  }
  std::printf("sideways 0.04 in at 0.8 in up: ");
  for (float dx : {-0.04f, 0.0f, 0.04f}) {
    int b = 0;
    glm::vec3 l(0);
    // Angles are measured from straight up, hence the sideways part comes first in atan2: 0.04 in
    // beside 0.8 in up is about 2.9 degrees.
    throwOne({from, glm::degrees(std::atan2(dx, 0.8f)), 0.8f, 0.15f, 0}, &b, &l);
    std::printf(" %.2f -> x %.2f;", dx, l.x);
  }
  std::printf("\n");
  // A fixed seed, so that surveys before and after a tuning change throw the same flicks. The
  // aimed flicks draw from the same generator, so an extra draw here would change them too.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> len(0.8f, 3.0f), dur(0.08f, 0.25f), ang(-12, 12), bow(-0.06f, 0.06f);
  std::uniform_real_distribution<float> unit(0, 1);
  int hits = 0, n = 40;
  for (int i = 0; i < n; ++i) {
    int b = 0;
    glm::vec3 l(0);
    test::NaturalFlick f{from, ang(rng), len(rng), dur(rng), bow(rng)};
    throwOne(f, &b, &l);
    hits += b > 0;
  }
  std::printf("natural flicks up the board: %d of %d burst a balloon\n", hits, n);
  // Flicks pointed at a balloon as the screen shows it, as long as straight flicks taught reach its row.
  auto lengthFor = [&](float y) {
    for (size_t i = 1; i < reach.size(); ++i)
      if (reach[i].second >= y) {
        // Interpolates between the two neighbouring flicks: if 0.8 in reached 20 and 1.0 in
        // reached 30, a height of 25 gives 0.9 in. The floor of 1e-3 avoids dividing by zero when
        // both landed at the same height.
        auto [l0, y0] = reach[i - 1];
        auto [l1, y1] = reach[i];
        return l0 + (l1 - l0) * (y - y0) / std::max(1e-3f, y1 - y0);
      }
    return reach.back().first;
  };
  int aimed = 0, near = 0, exact = 0;
  std::uniform_int_distribution<int> pick(0, 24);
  for (int i = 0; i < 50; ++i) {
    int k = pick(rng);
    glm::vec3 t = booth->lGlobos[size_t(k)]->transform().position();
    glm::vec2 s = glm::vec2(Camera::main()->WorldToScreenPoint(t)) - from;
    // A human error is added to the ideal flick: 85 to 115 % of the length here, and up to 3
    // degrees to either side below.
    float in = lengthFor(t.y) * (0.85f + 0.3f * unit(rng));
    test::NaturalFlick f{from, glm::degrees(std::atan2(s.x, s.y)) + (unit(rng) - 0.5f) * 6, in, dur(rng), bow(rng)};
    int b = 0;
    glm::vec3 l(0);
    throwOne(f, &b, &l);
    ++aimed;
    bool hit = false;
    for (int j = 0; j < 25; ++j) {
      if (!booth->lGlobos[size_t(j)]->burst()) continue;
      // Row and column come from the index: for target 12 (row 2, column 2), balloon 6 (row 1,
      // column 1) is a neighbour and counts as near, balloon 10 is two columns off and does not.
      // `exact` counts the target alone.
      int dr = std::abs(j / 5 - k / 5), dc = std::abs(j % 5 - k % 5);
      hit = hit || (dr <= 1 && dc <= 1);
      exact += j == k;
    }
    near += hit;
    std::printf("  aimed at %d (x %.1f y %.1f, %.2f in at %.0f deg): landed x %.1f y %.1f, %s\n", k, t.x, t.y, in, f.angle,
                l.x, l.y, hit ? "hit" : "miss");
  }
  std::printf("aimed flicks: %d burst their balloon\n", exact);
  // The fire control: where the sweep's green zone (56 to 71 % of the gauge) lands.
  for (float ratio : {0.40f, 0.465f, 0.53f, 0.59f, 0.65f, 0.711f, 0.78f}) {
    for (auto* g : Balloons()) g->ReiniciarGlobo();
    if (!DartInHand()) {
      int b;
      glm::vec3 l;
      // Used for its side effects: it reloads the booth when no dart is in hand and waits after
      // the throw. Its results are ignored.
      throwOne({from, 0, 0.1f, 0.1f, 0}, &b, &l);
    }
    booth->DispararDown();
    // Set between the press that starts the sweep and the one that throws, with no frame in
    // between, so the sweep cannot move on: a ratio of 0.53 on a gauge of 0 to 1100 throws at 583.
    booth->sweep.fuerzaAct = booth->sweep.fuerzaMin + ratio * (booth->sweep.fuerzaMax - booth->sweep.fuerzaMin);
    booth->DispararDown();
    GameObject* thrown = booth->RoundDarts().back().get();
    Seconds(1.6f);
    std::printf("  sweep at %.0f %%: stuck at y %.1f z %.1f\n", ratio * 100, thrown->transform().position().y,
                thrown->transform().position().z);
    if (booth->ChangingRound()) Seconds(2.1f);
  }
  std::printf("aimed flicks: %d of %d burst it or a neighbour\n", near, aimed);
}
