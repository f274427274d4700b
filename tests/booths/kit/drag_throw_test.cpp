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
  std::vector<float> times;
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
                      WindowCase{"resting", {1, 1.5f, 1.5f}, {0.1f, 0.2f}},
                      // 1.3f + 0.2f equals 1.5f in single precision: the sample exactly 0.2 s older counts.
                      WindowCase{"exactly older", {1.0f, 1.3f, 1.4f, 1.5f}, {0.2f, 0.4f}},
                      WindowCase{"just older", {1.0f, 1.2999f, 1.4f, 1.5f}, {0.1f, 0.2f}},
                      WindowCase{"all inside", {1.40f, 1.45f, 1.5f}, {0.2f, 0.4f}}),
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

TEST(CapThrowTest, LimitsOnlyTheUpwardPart) {
  struct Case { glm::vec2 in, out; } cases[] = {
      {{0.5f, 1.5f}, {0.5f, 1.5f}}, {{0, 2}, {0, 2}}, {{0, 3.5f}, {0, 2}}, {{9, 5}, {9, 2}}, {{-9, -7}, {-9, -7}}};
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

}  // namespace
