#include "booths/kit/drag_throw.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/picking/scene_picking.h"
#include "platform/render/camera.h"

using namespace jp;

namespace {

// Samples on a 100-dpi screen, 10 px right and 20 px up per sample.
struct WindowCase {
  const char* name;
  std::vector<double> times;
  glm::vec2 expected;  // inches
};

class ThrowVectorTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ThrowVectorTest, MeasuresTheLastFifthOfASecond) {
  DragSamples s;
  for (size_t i = 0; i < GetParam().times.size(); ++i) s.Add({10.0f * i, 20.0f * i}, GetParam().times[i]);
  glm::vec2 v = s.ThrowVector(100);
  EXPECT_FLOAT_EQ(v.x, GetParam().expected.x);
  EXPECT_FLOAT_EQ(v.y, GetParam().expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThrowVectorTest,
    ::testing::Values(WindowCase{"none", {}, {-1, -1}}, WindowCase{"one", {1}, {-1, -1}},
                      WindowCase{"resting", {1, 1.5, 1.5}, {0.1f, 0.2f}},
                      // The sample 0.2 s older counts, also a hair either side of the edge.
                      WindowCase{"exactly older", {1.0, 1.3, 1.4, 1.5}, {0.2f, 0.4f}},
                      WindowCase{"a hair older", {1.0, 1.3 - 1e-9, 1.4, 1.5}, {0.2f, 0.4f}},
                      WindowCase{"just older", {1.0, 1.2999, 1.4, 1.5}, {0.1f, 0.2f}},
                      WindowCase{"all inside", {1.40, 1.45, 1.5}, {0.2f, 0.4f}}),
    [](const auto& i) {
      std::string n = i.param.name;
      for (char& c : n) if (c == ' ') c = '_';
      return n;
    });

TEST(DragSamplesTest, KeepsTheNewestFiftyAndMeasuresFromThem) {
  DragSamples s;
  for (int i = 0; i < 51; ++i) s.Add({float(i), 0}, 0);
  ASSERT_EQ(s.samples().size(), 50u);
  EXPECT_EQ(s.samples().front().posR.x, 1) << "the first sample was dropped";
  EXPECT_FLOAT_EQ(s.ThrowVector(1).x, 49);
  EXPECT_EQ(s.samples().back().posR.z, 0);
}

TEST(CapThrowTest, LimitsTheUpwardReachAndKeepsTheDirection) {
  struct Case { glm::vec2 in, out; } cases[] = {
      {{0.5f, 1.5f}, {0.5f, 1.5f}}, {{0, 2}, {0, 2}}, {{0, 3.5f}, {0, 2}}, {{1, 4}, {0.5f, 2}}, {{-9, -7}, {-9, -7}},
      {{9, 1}, {9, 1}}};
  for (const Case& c : cases) {
    glm::vec2 v = CapThrow(c.in);
    EXPECT_EQ(v, c.out) << c.in.x << ", " << c.in.y;
  }
}

// A throwable that records its throws.
class Throwable : public DragThrowable {
public:
  std::vector<glm::vec2> throws;

protected:
  explicit Throwable(Handling h) : DragThrowable(h) {}
  void Thrown(glm::vec2 v) override { throws.push_back(v); }
};
// Metres moved per inch of pointer travel, and whether crossing the top of the box throws.
template <int kFollow, bool kPastTop>
class ThrowableAs : public Throwable {
public:
  ThrowableAs() : Throwable(Handling{float(kFollow), kPastTop}) {}
};

// The finger of these tests: each frame takes the next step of its script.
class Hand : public Module {
public:
  struct Step {
    enum class Kind { Down, Move, Up, None } kind;
    glm::vec2 at;
  };
  // Replaces the script; its first step comes on the next frame.
  void Play(std::vector<Step> steps) {
    script = std::move(steps);
    next_ = 0;
  }
  size_t length() const { return script.size(); }
  void PollInput() override {
    if (next_ >= script.size()) return;
    const Step& s = script[next_++];
    if (s.kind == Step::Kind::Down) Input::PointerDown(s.at);
    if (s.kind == Step::Kind::Move) Input::SetPointer(s.at);
    if (s.kind == Step::Kind::Up) Input::PointerUp(s.at);
  }

private:
  std::vector<Step> script;
  size_t next_ = 0;
};

class DragThrowableTest : public ::testing::Test {
protected:
  DragThrowableTest() {
    Debug::SetEcho(false);
    engine.AddModule(std::make_unique<PhysicsWorld>());
    engine.AddModule(std::make_unique<ScenePicking>());
    hand = engine.AddModule(std::make_unique<Hand>());
    Screen::SetSize(532, 1064);  // 200 dpi
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -10});
  }
  ~DragThrowableTest() override { Input::Reset(); }
  template <int kFollow, bool kPastTop>
  Throwable* Make() {
    GameObject* o = GameObject::Create("Ball");
    o->AddComponent<BoxCollider>();
    body = o->AddComponent<Rigidbody>();
    Throwable* t = o->AddComponent<ThrowableAs<kFollow, kPastTop>>();
    t->minX = -1;
    t->maxX = 1;
    t->minY = -1;
    t->maxY = 1;
    return t;
  }
  void Play(std::vector<Hand::Step> steps) {
    hand->Play(std::move(steps));
    for (size_t i = 0; i < hand->length() + 1; ++i) engine.Frame(1.0 / 60);
  }
  glm::vec2 centre() const { return {Screen::width() / 2.0f, Screen::height() / 2.0f}; }

  Engine engine;
  Hand* hand = nullptr;
  Rigidbody* body = nullptr;
  using K = Hand::Step::Kind;
};

TEST_F(DragThrowableTest, FollowsTheFingerInsideItsBoxAndThrowsOnRelease) {
  Throwable* t = Make<7, false>();
  glm::vec2 c = centre();
  // 20 px at 200 dpi is 0.1 inch: 0.7 m at 7 m per inch; then far right, against the box.
  Play({{K::Down, c}, {K::Move, c + glm::vec2(20, 0)}, {K::None, {}}});
  EXPECT_TRUE(t->dragging());
  EXPECT_NEAR(t->transform().position().x, 0.7f, 1e-4f);
  EXPECT_FALSE(body->useGravity) << "a held object floats";
  Play({{K::Move, c + glm::vec2(600, 0)}, {K::Move, c + glm::vec2(700, 20)}});
  EXPECT_FLOAT_EQ(t->transform().position().x, 1) << "stays on the edge while the finger moves on";
  EXPECT_NEAR(t->transform().position().y, 0.7f, 1e-4f);
  Play({{K::Up, c + glm::vec2(700, 20)}});
  ASSERT_EQ(t->throws.size(), 1u);
  EXPECT_FALSE(t->dragging());
  EXPECT_TRUE(t->lPuntosArrastre().samples().empty());
  EXPECT_GT(t->throws[0].x, 0);
}

TEST_F(DragThrowableTest, AnObjectThatStaysPutOnlyReadsTheSwipe) {
  Throwable* t = Make<0, false>();
  glm::vec2 c = centre();
  Play({{K::Down, c}, {K::Move, c + glm::vec2(0, 100)}, {K::Move, c + glm::vec2(0, 2000)}, {K::Up, c + glm::vec2(0, 2000)}});
  ASSERT_EQ(t->throws.size(), 1u);
  EXPECT_EQ(t->transform().position(), glm::vec3(0));
  EXPECT_FLOAT_EQ(t->throws[0].y, 2) << "capped";
}

TEST_F(DragThrowableTest, CrossingTheTopThrowsAtThatFrame) {
  Throwable* t = Make<1, true>();
  glm::vec2 c = centre();
  // 1 m per inch: 300 px is 1.5 inches, past the top of the box at y = 1.
  Play({{K::Down, c}, {K::Move, c + glm::vec2(0, 100)}, {K::Move, c + glm::vec2(0, 300)}});
  ASSERT_EQ(t->throws.size(), 1u);
  EXPECT_FALSE(t->dragging());
  EXPECT_FLOAT_EQ(t->transform().localPosition().y, 1);
  EXPECT_NEAR(t->throws[0].y, 1.5f, 1e-4f);
  Play({{K::Up, c + glm::vec2(0, 300)}});
  EXPECT_EQ(t->throws.size(), 1u) << "the later release throws nothing more";
}

TEST_F(DragThrowableTest, AFingerThatRestedThrowsNothingAndAnUngrabbableObjectIgnoresPresses) {
  Throwable* t = Make<7, false>();
  glm::vec2 c = centre();
  std::vector<Hand::Step> rest{{K::Down, c}, {K::Move, c + glm::vec2(30, 30)}};
  for (int i = 0; i < 15; ++i) rest.push_back({K::None, {}});
  rest.push_back({K::Up, c + glm::vec2(30, 30)});
  Play(rest);
  ASSERT_EQ(t->throws.size(), 1u);
  EXPECT_EQ(t->throws[0], glm::vec2(0, 0));

  t->cogible = false;
  Play({{K::Down, c}, {K::Move, c + glm::vec2(50, 50)}, {K::Up, c + glm::vec2(50, 50)}});
  EXPECT_EQ(t->throws.size(), 1u);
  EXPECT_TRUE(t->lPuntosArrastre().samples().empty());
}

// A finger whose events of one frame arrive at their own moments, as a window's event queue brings them.
class QueueHand : public Module {
public:
  struct Event {
    Hand::Step::Kind kind;
    glm::vec2 at;
    double age;  // real seconds before the frame read its input
  };
  std::vector<Event> next;  // the events of the next frame
  void PollInput() override {
    for (const Event& e : next) {
      if (e.kind == Hand::Step::Kind::Down) Input::PointerDown(e.at, e.age);
      if (e.kind == Hand::Step::Kind::Move) Input::SetPointer(e.at, e.age);
      if (e.kind == Hand::Step::Kind::Up) Input::PointerUp(e.at, e.age);
    }
    next.clear();
  }
};

TEST_F(DragThrowableTest, AStrokeOfTwelveFramesThrowsItsWholeTravelAtAnyAgeOfTheSession) {
  // A stroke whose press is exactly 0.2 s (12 frames) before its release measures all 12 frames of
  // travel, whether the session is a minute or hours old.
  Throwable* t = Make<0, false>();
  glm::vec2 c = centre();
  std::vector<Hand::Step> stroke{{K::Down, c}};
  for (int i = 1; i < 12; ++i) stroke.push_back({K::Move, c + glm::vec2(0, 10.0f * i)});
  stroke.push_back({K::Up, c + glm::vec2(0, 120)});
  int whole = 0, ages = 0;
  for (double hours : {0.02, 1.0, 2.5, 3.7, 6.0, 11.3}) {
    for (int k = 0; k < 7; ++k) {
      engine.scaledTime = hours * 3600 + k * 0.37;
      Play(stroke);
      ++ages;
      ASSERT_EQ(t->throws.size(), size_t(ages));
      whole += std::abs(t->throws.back().y - 0.6f) < 1e-4f;  // 120 px at 200 dpi
    }
  }
  EXPECT_EQ(whole, ages) << "the edge sample must count at every age";
}

TEST_F(DragThrowableTest, AFlickInsideOneSlowFrameStillThrows) {
  Throwable* t = Make<0, false>();
  auto* queue = engine.AddModule(std::make_unique<QueueHand>());
  glm::vec2 c = centre();
  using Kd = Hand::Step::Kind;
  // 0.4 inch up in 0.2 s, all of it between two reads of input 280 ms apart.
  auto flick = [&](bool pressInside) {
    std::vector<QueueHand::Event> evs{{pressInside ? Kd::Down : Kd::Move, c, 0.25}};
    for (int i = 1; i <= 10; ++i) evs.push_back({Kd::Move, c + glm::vec2(0, 8.0f * i), 0.25 - 0.02 * i});
    evs.push_back({Kd::Up, c + glm::vec2(0, 80), 0.05});
    return evs;
  };
  queue->next = {{Kd::Down, c, 0}};
  engine.Frame(1.0 / 60);
  ASSERT_TRUE(t->dragging());
  queue->next = flick(false);
  engine.Frame(0.28);
  ASSERT_EQ(t->throws.size(), 1u);
  EXPECT_NEAR(t->throws[0].y, 0.4f, 1e-4f) << "the flick's own times fill the window";

  // Press, flick and release all in one slow frame: the press is taken where the finger went down.
  queue->next = flick(true);
  engine.Frame(0.28);
  ASSERT_EQ(t->throws.size(), 2u);
  EXPECT_NEAR(t->throws[1].y, 0.4f, 1e-4f);
  EXPECT_FALSE(t->dragging());
}

}  // namespace
