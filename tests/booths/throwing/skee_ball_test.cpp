// The skee-ball booth's tests in one file: they share one fixture and its swipe and board helpers, so
// splitting them would spread those across files for no gain.
#include "booths/throwing/skee_ball.h"

#include <gtest/gtest.h>

#include "../../common/fingers.h"
#include "../../common/natural_flick.h"
#include "../../common/booth_fixture.h"
#include "../../common/headless_game.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>
#include <cstdio>
#include <optional>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "booths/throwing/machine_button.h"
#include "booths/kit/power_gauge.h"
#include "frame/game_manager.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;
using Finger = jp::test::StrokeFinger;

// Which hole the bot aims at, as a swipe in inches (x right, y up) over a fifth of a second.
struct Aim {
  int points;
  float x, y;
};

// A finger that plays one pointer step per frame (press, move, hold, release), for swipes that rest.
class StepFinger : public Module {
public:
  std::deque<std::function<void()>> steps;
  void PollInput() override {
    if (steps.empty()) return;
    auto f = std::move(steps.front());
    steps.pop_front();
    f();
  }
};

class SkeeBall : public test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(3);
    finger = engine.AddModule(std::make_unique<Finger>());
    stepper = engine.AddModule(std::make_unique<StepFinger>());
  }
  void TearDown() override {
    Ctrl_JuegoSkeeBall::Instance = nullptr;
    BoothFixture::TearDown();
  }
  void Enter(bool tutorialSeen = true) {
    LoadBooth(GameManager::skeeball, tutorialSeen);
    Frames(2);
    booth = Ctrl_JuegoSkeeBall::Instance.get();
    ASSERT_NE(booth, nullptr);
    ASSERT_EQ(booth->lImgTirosBolas.size(), 5u);
    ASSERT_EQ(booth->lDetectores.size(), 7u);
    ball = booth->pfBola.get();
    ASSERT_NE(ball, nullptr);
  }
  Ctrl_DetectorSkeeBall* Hole(int i) { return booth->lDetectores[size_t(i)].get(); }
  int Special() {
    for (size_t i = 0; i < booth->lDetectores.size(); ++i)
      if (booth->lDetectores[i]->especial) return int(i);
    return -1;
  }
  std::vector<Ctrl_PelotaSkeeBall*> Rolling() {
    std::vector<Ctrl_PelotaSkeeBall*> out;
    for (auto* p : booth->pfBola->parent()->GetComponentsInChildren<Ctrl_PelotaSkeeBall>())
      if (p->gameObject() != ball && !p->destroying()) out.push_back(p);
    return out;
  }
  glm::vec2 OnScreen(glm::vec3 world) { return glm::vec2(Camera::main()->WorldToScreenPoint(world)); }
  // A real swipe from the ball in hand: press on it, slide `inches` over 12 frames (0.2 s), let go.
  void Swipe(glm::vec2 inches, int frames = 12) {
    glm::vec2 from = OnScreen(ball->transform().position());
    finger->next = Finger::Stroke{from, from + inches * Screen::dpi(), frames};
  }
  // Plays one swipe and waits until the ball is resolved; the points it scored (0 for none).
  int Roll(glm::vec2 inches) {
    int before = booth->iPuntos;
    int thrown = booth->numBolasActivas;
    Swipe(inches);
    for (int f = 0; f < 60 * 30 && !booth->terminando; ++f) {
      engine.Frame(kFrame);
      if (!finger->busy() && booth->numBolasActivas <= thrown) break;
    }
    return booth->iPuntos - before;
  }

  // Throws with the booth's swipe entry point, as the ball in hand does on release.
  Ctrl_PelotaSkeeBall* ThrowNow(glm::vec2 v = {0, 0}) {
    auto before = Rolling();
    booth->TirarArrastrando(v);
    for (auto* p : Rolling())
      if (std::find(before.begin(), before.end(), p) == before.end()) return p;
    ADD_FAILURE() << "no ball was thrown";
    return nullptr;
  }
  // Holds a thrown ball still (kinematic) at a world point: a hole's trigger, below the lane, anywhere.
  void Park(Ctrl_PelotaSkeeBall* p, glm::vec3 world) {
    auto* rb = p->GetComponent<Rigidbody>();
    rb->isKinematic = true;
    p->transform().SetPosition(world);
  }
  glm::vec3 Below() { return ball->transform().position() - glm::vec3(0, 13, 0); }
  // The screen point of an object as the player sees it.
  glm::vec2 PointOf(const char* path) {
    GameObject* o = engine.FindPath(path);
    for (auto& m : engine.modules())
      if (auto p = m->ScreenPointOf(o)) return *p;
    ADD_FAILURE() << "not on screen: " << path;
    return {0, 0};
  }
  void Tap(const char* path) {
    glm::vec2 p = PointOf(path);
    stepper->steps.push_back([p] { Input::PointerDown(p); });
    stepper->steps.push_back([p] { Input::PointerUp(p); });
    Frames(2);
  }

  Finger* finger = nullptr;
  StepFinger* stepper = nullptr;
  Ctrl_JuegoSkeeBall* booth = nullptr;
  GameObject* ball = nullptr;
};


TEST_F(SkeeBall, TicketsFollowTheLadderFromFiftyWithStepTwenty) {
  Enter();
  struct Case {
    int points, tickets;
  } cases[] = {{0, 0}, {49, 0}, {50, 1}, {139, 1}, {140, 2}, {249, 2}, {250, 3}, {380, 4}, {530, 5}, {1100, 8}};
  for (auto& c : cases) {
    booth->iPuntos = c.points;
    EXPECT_EQ(booth->ObtTickets(), c.tickets) << c.points;
    EXPECT_EQ(booth->ObtPuntos(), c.points);
  }
}

TEST_F(SkeeBall, TheSpecialMarkSpreadsOverMoreHolesWithEachSpecialHit) {
  // After n special hits the mark is drawn among the first n holes, so the first two marks are the first
  // hole; the hole just hit may come back.
  constexpr int kHits = 8;
  std::vector<std::set<int>> seen(kHits + 1);
  bool sameAgain = false;
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    Random::InitState(seed);
    Enter();
    for (int n = 0; n <= kHits; ++n) {
      int s = Special();
      ASSERT_GE(s, 0);
      seen[size_t(n)].insert(s);
      EXPECT_EQ(booth->iRonda(), n);
      booth->AddPuntos(Hole(s));
      EXPECT_FALSE(Hole(s)->especial && Special() != s) << "a hit clears only its own mark";
      if (n >= 1 && Special() == s) sameAgain = true;
    }
  }
  EXPECT_EQ(seen[0], std::set<int>{0});
  EXPECT_EQ(seen[1], std::set<int>{0});
  EXPECT_EQ(seen[2], (std::set<int>{0, 1}));
  EXPECT_EQ(seen[3], (std::set<int>{0, 1, 2}));
  for (int n = 1; n <= kHits; ++n)
    for (int s : seen[size_t(n)]) EXPECT_LT(s, std::min(n, 7)) << "after " << n << " hits";
  EXPECT_TRUE(sameAgain);
}

TEST_F(SkeeBall, ASpecialHitScoresDoubleGivesFiveBallsAndLightsTheNextHole) {
  Enter();
  ASSERT_EQ(Special(), 0);
  for (size_t i = 0; i < booth->lDetectores.size(); ++i) {
    auto* d = Hole(int(i));
    EXPECT_EQ(d->goPartEspecial->activeSelf(), i == 0);
    EXPECT_EQ(d->mrObjeto->material, i == 0 ? booth->matActivado : booth->matDesactivado);
  }
  EXPECT_NE(booth->matActivado, booth->matDesactivado);
  ThrowNow();
  ThrowNow();
  EXPECT_EQ(booth->numBolasCont(), 3);
  int p = Hole(0)->iPuntos;
  Debug::Clear();
  booth->AddPuntos(Hole(0));
  EXPECT_EQ(booth->iPuntos, 2 * p);
  EXPECT_EQ(booth->numBolasCont(), 5);
  EXPECT_TRUE(ball->activeSelf());
  EXPECT_TRUE(booth->listoDisparar);
  EXPECT_EQ(booth->iRonda(), 1);
  EXPECT_EQ(Special(), 0) << "with one hit the mark can only come back to the first hole";
  EXPECT_EQ(booth->txtPuntos->text, std::to_string(2 * p));
  EXPECT_TRUE(Hole(0)->goPartPuntos->activeSelf());
  EXPECT_NE(std::find(Debug::Lines().begin(), Debug::Lines().end(), "Sip"), Debug::Lines().end());
  // An ordinary hole scores its own points and changes nothing else.
  booth->AddPuntos(Hole(5));
  EXPECT_EQ(booth->iPuntos, 2 * p + Hole(5)->iPuntos);
  EXPECT_EQ(booth->numBolasCont(), 5);
  EXPECT_EQ(booth->iRonda(), 1);
}

TEST_F(SkeeBall, BallIconsAndTheBallInHandFollowTheBallsLeft) {
  Enter();
  for (int left = 4; left >= 0; --left) {
    ThrowNow();
    EXPECT_EQ(booth->numBolasCont(), left);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(booth->lImgTirosBolas[size_t(i)]->color.r, i < left ? 1.0f : 0.0f) << left << " " << i;
    EXPECT_FALSE(ball->activeSelf());
    EXPECT_FALSE(booth->listoDisparar);
  }
  Frames(100);  // 1.5 s after the last throw: with none left the ball in hand stays away
  EXPECT_FALSE(ball->activeSelf());
  EXPECT_EQ(booth->numBolasActivas, 5);
}

TEST_F(SkeeBall, TheBallInHandComesBackOneAndAHalfSecondsAfterAThrow) {
  Enter();
  glm::vec3 rest = ball->transform().position();
  ThrowNow();
  Frames(88);
  EXPECT_FALSE(ball->activeSelf());
  Frames(4);
  EXPECT_TRUE(ball->activeSelf());
  EXPECT_TRUE(booth->listoDisparar);
  EXPECT_LT(glm::distance(ball->transform().position(), rest), 1e-5f);
}

// How the last ball is resolved, and how long after its throw or its score the game ends.
struct EndCase {
  const char* name;
  enum { Scores, FallsOut, NeverResolves } how;
  float endsAfter;  // seconds after the ball reached its place (or was thrown)
};

class SkeeBallEnd : public SkeeBall, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SkeeBallEnd, TheLastBallEndsTheGameWhenItIsResolved) {
  Enter();
  for (int i = 0; i < 4; ++i) Park(ThrowNow(), Below());
  Frames(2);
  ASSERT_EQ(booth->numBolasActivas, 0);
  Ctrl_PelotaSkeeBall* last = ThrowNow();
  ASSERT_EQ(booth->numBolasCont(), 0);
  switch (GetParam().how) {
    case EndCase::Scores: Park(last, Hole(5)->transform().position()); break;
    case EndCase::FallsOut: Park(last, Below()); break;
    case EndCase::NeverResolves: Park(last, ball->transform().position() + glm::vec3(0, 0, 1)); break;
  }
  int frames = 0;
  while (!booth->terminando && frames < 60 * 30) {
    engine.Frame(kFrame);
    ++frames;
  }
  EXPECT_TRUE(booth->terminando);
  EXPECT_NEAR(frames * kFrame, GetParam().endsAfter, 0.06) << GetParam().name;
  Frames(2);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Cases, SkeeBallEnd,
                         ::testing::Values(EndCase{"scores", EndCase::Scores, 3.0f},
                                           EndCase{"falls out", EndCase::FallsOut, 0.02f},
                                           EndCase{"never resolves", EndCase::NeverResolves, 25.0f}),
                         [](const auto& i) {
                           std::string n = i.param.name;
                           for (char& ch : n) if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(SkeeBall, TwoBallsInPlayWithNoneLeftEndTheGameOnlyAtTheSecond) {
  Enter();
  for (int i = 0; i < 3; ++i) Park(ThrowNow(), Below());
  Frames(2);
  auto* a = ThrowNow();
  auto* b = ThrowNow();
  ASSERT_EQ(booth->numBolasActivas, 2);
  Park(a, Below());
  Frames(3);
  EXPECT_EQ(booth->numBolasActivas, 1);
  EXPECT_FALSE(booth->terminando);
  Park(b, Below());
  Frames(3);
  EXPECT_TRUE(booth->terminando);
}

TEST_F(SkeeBall, ALastBallInTheSpecialHoleGivesFiveBallsBackAndPlayGoesOn) {
  Enter();
  for (int i = 0; i < 4; ++i) Park(ThrowNow(), Below());
  Frames(2);
  Ctrl_PelotaSkeeBall* last = ThrowNow();
  EXPECT_FALSE(ball->activeSelf());
  Park(last, Hole(Special())->transform().position());
  Frames(3);
  EXPECT_EQ(booth->numBolasCont(), 5);
  EXPECT_TRUE(ball->activeSelf()) << "the ball in hand is back at once";
  Frames(200);  // the scored ball is removed 3 s later without ending the game
  EXPECT_EQ(booth->numBolasActivas, 0);
  EXPECT_FALSE(booth->terminando);
}

TEST_F(SkeeBall, ABallScoresOnceAndARollingBallCannotBeGrabbed) {
  Enter();
  Ctrl_PelotaSkeeBall* p = ThrowNow({0, 1});
  EXPECT_FALSE(p->cogible);
  Frames(6);
  // A press on the rolling ball and a release: no second ball leaves the hand.
  glm::vec2 at = OnScreen(p->transform().position());
  stepper->steps.push_back([at] { Input::PointerDown(at); });
  stepper->steps.push_back([at] { Input::PointerUp(at + glm::vec2(0, 200)); });
  Frames(3);
  EXPECT_EQ(booth->numBolasCont(), 4);
  EXPECT_EQ(booth->numBolasActivas, 1);
  // Moved in and out of a hole's trigger, it is paid once.
  glm::vec3 hole = Hole(5)->transform().position();
  for (int i = 0; i < 3; ++i) {
    Park(p, hole);
    Frames(2);
    Park(p, hole + glm::vec3(0, 0.5f, 0));
    Frames(2);
  }
  EXPECT_EQ(booth->iPuntos, Hole(5)->iPuntos);
}

TEST_F(SkeeBall, ASwipeFromTheBallInHandIsTakenWhileABallRollsBackOverIt) {
  Enter();
  Ctrl_PelotaSkeeBall* back = ThrowNow({0, -1});
  Frames(100);  // the ball in hand is ready again
  ASSERT_TRUE(booth->listoDisparar);
  // The thrown ball rolls back down the lane and passes just in front of the ball in hand.
  glm::vec3 eye = Camera::main()->transform().position(), at = ball->transform().position();
  Park(back, at + glm::normalize(eye - at) * 0.08f);
  Frames(1);
  Swipe({0, 1.5f});
  Frames(16);
  EXPECT_EQ(booth->numBolasCont(), 3) << "the swipe threw the ball in hand";
  EXPECT_EQ(Rolling().size(), 2u);
}

TEST_F(SkeeBall, TheHoleValuesReadOnAPhoneAboveTheRingWalls) {
  Enter();
  // Digits stand about 0.7 of a line high; a 6-inch phone of this shape is 138 mm tall.
  const float mmPerPixel = 138.4f / float(Screen::height());
  int labels = 0;
  for (auto* t : engine.FindPath("Target/Board")->GetComponentsInChildren<TextMesh>()) {
    ++labels;
    const Transform& tr = t->transform();
    float h = t->characterSize * 0.7f * tr.lossyScale().y;
    glm::vec2 top = OnScreen(tr.position() + tr.up() * (h / 2)), bottom = OnScreen(tr.position() - tr.up() * (h / 2));
    EXPECT_GE(glm::distance(top, bottom) * mmPerPixel, 3.0f) << t->text << " at " << tr.gameObject()->Path();
    // Its foot stands clear of the walls (5 cm) on the board's face.
    glm::vec3 foot = engine.FindPath("Target/Board")->transform().InverseTransformPoint(tr.position() - tr.up() * (h / 2));
    EXPECT_GT(foot.y, 0.0f) << t->text;
  }
  EXPECT_GE(labels, 8) << "every hole shows its points";
}

// Every hole pays what its value on the board says, the gutter's two values included.
TEST_F(SkeeBall, EveryHoleShowsWhatItPays) {
  Enter();
  const std::vector<std::pair<std::string, std::string>> shows = {
      {"L50", "LookFifty"},     {"L40", "LookForty"},      {"L30", "LookThirty"}, {"L20", "LookTwenty"},
      {"L100a", "LookHundredL"}, {"L100b", "LookHundredR"}, {"L10a", "Gutter"},    {"L10b", "Gutter"}};
  std::set<int> paid;
  for (const auto& [value, look] : shows) {
    GameObject* v = engine.FindPath("Target/Board/" + value);
    auto* text = v ? v->GetComponentInChildren<TextMesh>() : nullptr;
    ASSERT_NE(text, nullptr) << value;
    const Ctrl_DetectorSkeeBall* hole = nullptr;
    for (auto& d : booth->lDetectores) {
      GameObject* drawn = d->mrObjeto->gameObject();
      if (drawn->name() == look || (drawn->parent() && drawn->parent()->name() == look)) hole = d.get();
    }
    ASSERT_NE(hole, nullptr) << look;
    EXPECT_EQ(text->text, std::to_string(hole->iPuntos)) << value;
    paid.insert(hole->iPuntos);
  }
  EXPECT_EQ(paid.size(), 6u) << "each ring, the 100 cups and the gutter pay their own";
}

TEST_F(SkeeBall, EachHoleValueStandsNextToItsOwnHoleAndClearOfTheOthers) {
  Enter();
  const std::vector<std::pair<std::string, std::string>> owners = {
      {"L50/Plate", "LookFifty"}, {"L40/Plate", "LookForty"}, {"L30/Plate", "LookThirty"},
      {"L20/Plate", "LookTwenty"}, {"L100a", "LookHundredL"}, {"L100b", "LookHundredR"}};
  std::vector<glm::vec2> mouths, values;
  std::vector<float> heights;  // on screen, pixels: the tag, or the digits where there is none
  for (const auto& [value, hole] : owners) {
    GameObject* m = engine.FindPath("Target/Board/Holes/" + hole + "/Mouth");
    GameObject* v = engine.FindPath("Target/Board/" + value);
    ASSERT_TRUE(m && v) << value << " / " << hole;
    const Transform& tr = v->transform();
    auto* text = v->GetComponent<TextMesh>();
    float h = text ? text->characterSize * 0.7f * tr.lossyScale().y : tr.lossyScale().y;
    mouths.push_back(OnScreen(m->transform().position()));
    values.push_back(OnScreen(tr.position()));
    heights.push_back(glm::distance(OnScreen(tr.position() + tr.up() * (h / 2)), OnScreen(tr.position() - tr.up() * (h / 2))));
  }
  for (size_t i = 0; i < owners.size(); ++i) {
    size_t nearest = 0;
    for (size_t j = 1; j < mouths.size(); ++j)
      if (glm::distance(values[i], mouths[j]) < glm::distance(values[i], mouths[nearest])) nearest = j;
    EXPECT_EQ(owners[nearest].second, owners[i].second) << owners[i].first << " reads as another hole's value";
    // Values on the same side of the holes' column stand one above the other without touching.
    for (size_t j = i + 1; j < owners.size(); ++j)
      if ((values[i].x - mouths[0].x) * (values[j].x - mouths[0].x) > 0) {
        EXPECT_GT(std::abs(values[i].y - values[j].y), (heights[i] + heights[j]) / 2)
            << owners[i].first << " and " << owners[j].first;
      }
  }
}

TEST_F(SkeeBall, NoStrongSwipeLeavesABallRestingOnTheBoard) {
  Enter();
  // Strong natural swipes, a little aside: they used to wedge the ball beside the outer ring.
  const test::NaturalFlick flicks[] = {{{}, 4, 2.7f, 0.18f, 0.02f}, {{}, -1, 2.6f, 0.1f, -0.03f},
                                       {{}, 3, 2.5f, 0.22f, 0.0f},  {{}, -6, 2.8f, 0.14f, 0.04f},
                                       {{}, 8, 2.3f, 0.2f, -0.02f}, {{}, -9, 2.9f, 0.12f, 0.0f}};
  for (const test::NaturalFlick& shape : flicks) {
    booth->PasarRonda();  // balls for every swipe
    Frames(100);
    test::NaturalFlick f = shape;
    f.from = OnScreen(ball->transform().position());
    auto path = test::FlickPath(f, Screen::dpi());
    stepper->steps.push_back([p = f.from] { Input::PointerDown(p); });
    for (glm::vec2 q : path) stepper->steps.push_back([q] { Input::SetPointer(q); });
    stepper->steps.push_back([q = path.back()] { Input::PointerUp(q); });
    Frames(int(path.size()) + 3);
    ASSERT_EQ(booth->numBolasActivas, 1) << f.inches << " in at " << f.angle << " degrees threw";
    Frames(60 * 9);
    glm::vec3 at = Rolling().empty() ? glm::vec3(0) : Rolling().front()->transform().position();
    EXPECT_EQ(booth->numBolasActivas, 0) << f.inches << " in at " << f.angle << " degrees: the ball still sits at "
                                         << at.x << ", " << at.y << ", " << at.z;
    for (auto* r : Rolling()) Park(r, Below());
    Frames(3);
  }
}

// A swipe whose finger rested for its last fifth of a second, and swipes of 2 inches or more upward.
struct SwipeCase {
  const char* name;
  glm::vec2 move;   // inches
  int restFrames;   // frames the finger rests before lifting
  glm::vec3 force;  // expected push, N
};

class SkeeBallSwipe : public SkeeBall, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SkeeBallSwipe, PushesTheThrownBallOnce) {
  Enter();
  const SwipeCase& c = GetParam();
  glm::vec2 from = OnScreen(ball->transform().position());
  glm::vec2 to = from + c.move * Screen::dpi();
  stepper->steps.push_back([from] { Input::PointerDown(from); });
  for (int i = 1; i <= 12; ++i)
    stepper->steps.push_back([=] { Input::SetPointer(glm::mix(from, to, float(i) / 12)); });
  for (int i = 0; i < c.restFrames; ++i) stepper->steps.push_back([to] { Input::SetPointer(to); });
  stepper->steps.push_back([to] { Input::PointerUp(to); });
  glm::vec3 rest = ball->transform().position();
  Ctrl_PelotaSkeeBall* thrown = nullptr;
  for (int f = 0; f < 40 && !thrown; ++f) {
    Frames(1);
    auto r = Rolling();
    if (!r.empty()) thrown = r.front();
  }
  ASSERT_NE(thrown, nullptr);
  EXPECT_LT(glm::distance(ball->transform().position(), rest), 1e-5f) << "the ball in hand never moves";
  // The next physics step carries the push, dv = F dt / m, less what the lane's friction takes in it.
  auto* rb = thrown->GetComponent<Rigidbody>();
  for (int f = 0; f < 3 && rb->velocity().z == 0; ++f) Frames(1);
  glm::vec3 expected = c.force * Time::fixedDeltaTime() / rb->mass;
  glm::vec3 v = rb->velocity();
  EXPECT_NEAR(v.z, expected.z, 0.12f * expected.z) << c.name;
  EXPECT_NEAR(v.x / v.z, expected.x / expected.z, 0.02f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SkeeBallSwipe,
                         ::testing::Values(SwipeCase{"rested", {0, 1.2f}, 20, {0, 0, 500}},
                                           SwipeCase{"two inches", {0.3f, 2.0f}, 0, {300, 0, 1500}},
                                           SwipeCase{"three inches", {-0.3f, 3.0f}, 0, {-200, 0, 1500}}),
                         [](const auto& i) {
                           std::string n = i.param.name;
                           for (char& ch : n) if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(SkeeBall, TheFireButtonStartsTheSweepAndThrowsStraightWithItsStrength) {
  Enter();
  ASSERT_TRUE(engine.FindPath("Hud/Gauge")->activeInHierarchy());
  Tap("Booth/Fire");
  ASSERT_TRUE(booth->sweep.pulsadoDisparar);
  Frames(30);
  float f = booth->sweep.fuerzaAct;
  EXPECT_GT(f, booth->sweep.fuerzaMin);
  glm::vec2 p = PointOf("Booth/Fire");
  stepper->steps.push_back([p] { Input::PointerDown(p); });
  stepper->steps.push_back([p] { Input::PointerUp(p); });
  Frames(1);
  float atPress = booth->sweep.fuerzaAct;
  auto r = Rolling();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(booth->sweep.pulsadoDisparar);
  EXPECT_NEAR(atPress, f + 1000 * float(kFrame), 20);
  Frames(1);
  auto* rb = r[0]->GetComponent<Rigidbody>();
  for (int k = 0; k < 3 && rb->velocity().z == 0; ++k) Frames(1);
  EXPECT_NEAR(rb->velocity().z, atPress * Time::fixedDeltaTime() / rb->mass, 0.12f * atPress * 0.02f / rb->mass);
  EXPECT_NEAR(rb->velocity().x, 0, 0.01f);
  // While the ball in hand is away the fire button does nothing.
  Tap("Booth/Fire");
  EXPECT_FALSE(booth->sweep.pulsadoDisparar);
  EXPECT_EQ(Rolling().size() + 0u, 1u);
}


// The bot's swipes, by hole (the order of lDetectores), found with the real scene's physics.
const Aim kAims[] = {{100, 0, 1.4f},     {80, 0, 1.05f},       {60, 0, 1.12f}, {200, -0.14f, 1.95f},
                     {200, 0.14f, 1.95f}, {40, 0, 0.88f}, {20, 0, 0.75f}};

TEST_F(SkeeBall, ABotAimingAtTheSpecialHolePlaysToTheEndScreen) {
  Enter(false);
  ASSERT_TRUE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  Frames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Tap("Hud/Tutorial/Ok");
  Frames(40);
  ASSERT_FALSE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  ASSERT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(booth->numBolasCont(), 5) << "closing the tutorial threw nothing";

  // The bot rolls at the lit hole until it has won the balls back twice, then at the plain holes only.
  Debug::Clear();
  int throws = 0, refills = 0, rounds = 0;
  for (int f = 0; f < 60 * 120 && !booth->terminando; ++f) {
    if (booth->iRonda() != rounds) {
      rounds = booth->iRonda();
      ++refills;
    }
    if (booth->listoDisparar && ball->activeSelf() && !finger->busy()) {
      int aim = Special();
      if (refills >= 2 || aim < 0) aim = aim == 5 ? 2 : 5;
      Swipe({kAims[aim].x, kAims[aim].y});
      ++throws;
    }
    engine.Frame(kFrame);
  }
  ASSERT_TRUE(booth->terminando);
  Frames(60);
  int scored = 0;
  for (auto& l : Debug::Lines()) scored += (l == "Sip" || l == "Nop");
  int points = booth->ObtPuntos();
  std::printf("bot: %d points, %d throws, %d scored, %d refills\n", points, throws, scored, refills);
  EXPECT_GE(2 * scored, throws);
  EXPECT_GE(refills, 1);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(points));
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Tickets")->GetComponent<Label>()->text,
            std::to_string(TicketLadder(points, 50, 20)));
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), TicketLadder(points, 50, 20));
  EXPECT_EQ(Prefs::GetInt("record_skeeball", -1), points);
}

// The strength the fire-control bot stops the sweep at, by hole.
const float kSweepAims[] = {1152, 1106, 960, 0, 0, 920, 820};

TEST_F(SkeeBall, ABotUsingOnlyTheFireButtonScores) {
  Enter();
  Debug::Clear();
  int throws = 0;
  for (int f = 0; f < 60 * 40 && throws < 5 && !booth->terminando; ++f) {
    if (booth->listoDisparar && ball->activeSelf() && stepper->steps.empty()) {
      int aim = Special();
      if (aim < 0 || kSweepAims[aim] == 0) aim = 5;
      if (!booth->sweep.pulsadoDisparar) {
        Tap("Booth/Fire");
      } else if (booth->sweep.iDir == 1 &&
                 booth->sweep.fuerzaAct + booth->sweep.velFuerza * float(kFrame) >= kSweepAims[aim]) {
        // The press lands on the next frame, one sweep step later.
        Tap("Booth/Fire");
        ++throws;
      }
    }
    engine.Frame(kFrame);
  }
  Frames(60 * 4);
  int scored = 0;
  for (auto& l : Debug::Lines()) scored += (l == "Sip" || l == "Nop");
  std::printf("fire bot: %d points, %d throws, %d scored\n", booth->ObtPuntos(), throws, scored);
  EXPECT_GE(throws, 3);
  EXPECT_GE(scored, 1);
}

// Tuning aid, run by hand (--gtest_also_run_disabled_tests): where straight and angled swipes end up.
TEST_F(SkeeBall, DISABLED_Survey) {
  Enter();
  std::vector<glm::vec2> swipes;
  for (float y = 0.8f; y <= 2.01f; y += 0.05f) swipes.push_back({0, y});
  for (float x : {0.08f, 0.1f, 0.12f, 0.14f, -0.1f, -0.12f})
    for (float y : {1.9f, 2.0f}) swipes.push_back({x, y});
  for (glm::vec2 sw : swipes) {
    float y = sw.y;
    booth->PasarRonda();
    for (auto& d : booth->lDetectores) d->SetEspecial(false);
    Frames(100);
    int before = booth->iPuntos;
    Swipe(sw);
    float maxz = -9, maxy = -9;
    glm::vec3 last{0};
    int n = 0;
    for (int f = 0; f < 60 * 8; ++f) {
      engine.Frame(kFrame);
      for (auto* r : Rolling()) {
        glm::vec3 q = r->transform().position();
        maxz = std::max(maxz, q.z), maxy = std::max(maxy, q.y);
        last = q;
        ++n;
      }
    }
    std::printf("x %.2f y %.2f -> %d  maxz %.2f maxy %.2f last %.2f %.2f %.2f (%d)\n", sw.x, y, booth->iPuntos - before, maxz, maxy,
                last.x, last.y, last.z, n);
  }
}

// Tuning aid, run by hand: natural swipes (how many score, stall on the board or leave it) and the
// fire button's strength against the hole it reaches.
TEST_F(SkeeBall, DISABLED_NaturalSurvey) {
  Enter();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> len(0.8f, 3.0f), dur(0.08f, 0.25f), ang(-12, 12), bow(-0.06f, 0.06f);
  int scored = 0, resting = 0, n = 60;
  std::map<int, int> byPoints;
  for (int i = 0; i < n; ++i) {
    booth->PasarRonda();
    for (auto& d : booth->lDetectores) d->SetEspecial(false);
    Frames(100);
    int before = booth->iPuntos;
    glm::vec2 from = OnScreen(ball->transform().position());
    test::NaturalFlick f{from, ang(rng), len(rng), dur(rng), bow(rng)};
    auto path = test::FlickPath(f, Screen::dpi());
    stepper->steps.push_back([from] { Input::PointerDown(from); });
    for (glm::vec2 q : path) stepper->steps.push_back([q] { Input::SetPointer(q); });
    glm::vec2 end = path.back();
    stepper->steps.push_back([end] { Input::PointerUp(end); });
    Frames(int(path.size()) + 3);
    auto rolling = Rolling();
    Frames(60 * 9);
    int got = booth->iPuntos - before;
    bool stalled = false;
    glm::vec3 at(0);
    for (auto* r : Rolling())
      if (std::find(rolling.begin(), rolling.end(), r) != rolling.end() && got == 0) {
        stalled = true;
        at = r->transform().position();
      }
    scored += got > 0;
    resting += stalled;
    byPoints[got]++;
    std::printf("  %.2f in %.2f s %+.0f deg -> %d%s", f.inches, f.seconds, f.angle, got, stalled ? " RESTING" : "");
    if (stalled) std::printf(" at %.3f %.3f %.3f", at.x, at.y, at.z);
    std::printf("\n");
    for (auto* r : Rolling()) Park(r, Below());
    Frames(3);
  }
  std::printf("natural swipes: %d of %d scored, %d left a ball resting\n", scored, n, resting);
  for (auto [p, c] : byPoints) std::printf("  %d points: %d\n", p, c);
  std::printf("fire button:\n");
  for (float ratio = 0; ratio <= 1.001f; ratio += 0.025f) {
    booth->PasarRonda();
    for (auto& d : booth->lDetectores) d->SetEspecial(false);
    Frames(100);
    int before = booth->iPuntos;
    booth->DispararDown();
    booth->sweep.fuerzaAct = booth->sweep.fuerzaMin + ratio * (booth->sweep.fuerzaMax - booth->sweep.fuerzaMin);
    booth->DispararDown();
    Frames(60 * 9);
    bool stalled = booth->numBolasActivas > 0 && booth->iPuntos == before;
    std::printf("  %3.0f %% -> %d%s\n", ratio * 100, booth->iPuntos - before, stalled ? " RESTING" : "");
    for (auto* r : Rolling()) Park(r, Below());
    Frames(3);
  }
}

}  // namespace
