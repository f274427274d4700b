/*
 * Runs an animator inside a real engine, frame by frame, and checks what reaches the scene: poses,
 * fields, events and the current state. A test builds an inactive object from controller JSON,
 * adds the components that the clips write to or call, and only then activates it, so that
 * enabling finds everything in place. After that it steps frames of 1/60 s and sets parameters
 * between them. Time scale is global, so the test that changes it puts it back to 1.
 */
#include <cmath>

#include "anim_test_util.h"
#include "platform/core/debug.h"

namespace jp {
namespace {

using test::Controller;
constexpr double kFrame = 1.0 / 60;

class AnimatorTest : public ::testing::Test {
protected:
  // An inactive object with an animator, activated as a scene would do once it is built.
  Animator* Make(const std::string& controllerText, bool unscaled = false) {
    // The object is switched off before the animator is added, because an animator on an active
    // object could be enabled with no controller. Enabling then waits for the test's own
    // SetActive(true).
    root = GameObject::Create("Panel");
    root->SetActive(false);
    child = GameObject::Create("Star", root);
    anim = root->AddComponent<Animator>();
    anim->controller = Controller(controllerText);
    anim->unscaledTime = unscaled;
    return anim;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  float Y() const { return root->transform().localPosition().y; }

  Engine engine;
  GameObject* root = nullptr;
  GameObject* child = nullptr;
  Animator* anim = nullptr;
};

// Shown can be left only by the trigger. Out gives no length, so it lasts until its last key at 1
// s. Over that second y is 10t and scale is 1 - t, so one number checks both: y = 5 means scale
// 0.5.
const char* kPanel = R"({
  "default": "Shown",
  "states": [
    {"name": "Shown", "tracks": [{"property": "scale", "keys": [[0, [1, 1, 1]]]}],
     "transitions": [{"to": "Out", "trigger": "out"}]},
    {"name": "Out", "tracks": [{"property": "position.y", "keys": [[0, 0], [1, 10]]},
                               {"property": "scale", "keys": [[0, [1, 1, 1]], [1, [0, 0, 0]]]}]}
  ]
})";

TEST_F(AnimatorTest, TriggeredClipFollowsScaledOrUnscaledTime) {
  struct Case {
    bool unscaled;
    float timeScale;
    // 30 frames are 0.5 s of real time. At time scale 0.5 a scaled clip gets 0.25 s, so y = 2.5,
    // while an unscaled clip still gets 0.5 s and y = 5.
    float yAfterHalfSecond;  // 30 frames of 1/60 s of real time
  } cases[] = {{false, 1, 5}, {false, 0.5f, 2.5f}, {false, 0, 0}, {true, 0, 5}, {true, 0.5f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unscaled " << c.unscaled << ", time scale " << c.timeScale);
    Make(kPanel, c.unscaled);
    root->SetActive(true);
    Frames(1);
    Time::SetTimeScale(c.timeScale);
    anim->SetTrigger("out");
    // The frame that takes the transition also advances the new clip. If it did not, only 29
    // frames would count and y would be about 4.83 instead of 5.
    Frames(30);
    EXPECT_TRUE(anim->IsInState("Out"));  // time scale 0 freezes the clip, not the transition
    EXPECT_NEAR(Y(), c.yAfterHalfSecond, 1e-4);
    EXPECT_NEAR(root->transform().localScale().x, 1 - c.yAfterHalfSecond / 10, 1e-5);
    Time::SetTimeScale(1);
    // The frozen case starts from clip time 0, and 70 frames are about 1.17 s, enough to carry
    // even that one past the 1 s end.
    Frames(70);
    EXPECT_NEAR(Y(), 10, 1e-4);  // a clip without loop holds its last pose
    // Destruction waits for the end of a frame, so one more frame clears this panel before the
    // next case builds another in the same engine.
    Destroy(root);
    Frames(1);
  }
}

TEST_F(AnimatorTest, EventFiresOnceAtItsTimeWithItsArgument) {
  Make(R"({"states": [{"name": "Splash", "length": 1,
            "events": [{"time": 0.5, "handler": "Hit", "arg": 7}]}]})");
  auto* r = root->AddComponent<test::Receiver>();
  root->SetActive(true);
  // 29 frames reach 0.483 s, just short of the event at 0.5 s.
  Frames(29);
  EXPECT_EQ(r->hits, 0);
  // 120 frames in all make 2 s, twice the clip's length, so an event that wrongly fired again
  // would show up here.
  Frames(91);
  EXPECT_EQ(r->hits, 1);
  EXPECT_EQ(r->lastArg, 7);
  // Events fire only when a frame is stepped, so the time may be off by up to one frame.
  EXPECT_NEAR(r->at, 0.5, kFrame + 1e-6);
}

TEST_F(AnimatorTest, LoopingClipFiresEveryCycleAndAtItsStart) {
  Make(R"({"states": [{"name": "Idle", "loop": true, "length": 0.5,
            "events": [{"time": 0, "handler": "Hit", "arg": 0, "path": "Star"},
                       {"time": 0.25, "handler": "Hit", "arg": 1, "path": "Star"}]}]})");
  // The events carry the path "Star", which is looked up from the animator's object, so the
  // receiver has to sit on the child.
  auto* r = child->AddComponent<test::Receiver>();
  root->SetActive(true);
  Frames(1);
  EXPECT_EQ(r->hits, 1);
  EXPECT_EQ(r->lastArg, 0);
  Frames(80);  // 1.35 s of clip: cycle starts at 0, 0.5, 1.0 and quarters at 0.25, 0.75, 1.25
  EXPECT_EQ(r->hits, 6);
}

TEST_F(AnimatorTest, ActiveColourAlphaAndFieldTracks) {
  // The last track names its target as component type and field, so the type must be known as
  // "TestFill" before the clip can find it.
  Components().Add<test::Fill>("TestFill");
  Make(R"({"states": [{"name": "Blink", "length": 1, "tracks": [
      {"path": "Star", "property": "active", "keys": [[0, false], [0.5, true], [0.75, false]]},
      {"path": "Star", "property": "color", "keys": [[0, "#000000"], [1, [1, 0.5, 0, 1]]]},
      {"property": "alpha", "keys": [[0, 0], [1, 1]]},
      {"property": "TestFill.fillAmount", "curve": "step", "keys": [[0, 0], [0.5, 1]]}]}]})");
  // The animated object is the child: switching off the root would also stop the animator, and the
  // later key at 0.5 s could not switch it on again.
  auto* tinted = child->AddComponent<test::Tinted>();
  auto* fill = root->AddComponent<test::Fill>();
  fill->color = {0.2f, 0.3f, 0.4f, 1};
  root->SetActive(true);
  EXPECT_FALSE(child->activeSelf());  // the first pose is written on enable
  Frames(15);                         // t = 0.25
  EXPECT_FALSE(child->activeSelf());
  // A quarter of the way from black to (1, 0.5, 0) gives red 0.25 and green 0.125. The hex key and
  // the array key blend like any other pair.
  EXPECT_NEAR(tinted->color.r, 0.25f, 1e-4);
  EXPECT_NEAR(tinted->color.g, 0.125f, 1e-4);
  EXPECT_NEAR(fill->color.a, 0.25f, 1e-4);
  EXPECT_FLOAT_EQ(fill->color.r, 0.2f);  // alpha leaves the colour alone
  EXPECT_FLOAT_EQ(fill->fillAmount, 0);
  // 35 frames are past 0.5 s, so the stepped fill has jumped from 0 to 1 with nothing in between,
  // and the active track has reached its true key.
  Frames(20);  // t = 0.583
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FLOAT_EQ(fill->fillAmount, 1);
  Frames(15);  // t = 0.833
  EXPECT_FALSE(child->activeSelf());
}

TEST_F(AnimatorTest, FloatConditionsExitTimeAndAnyState) {
  // An exit time is a fraction of the state's length, not seconds: 1 on Hit, which lasts 0.2 s,
  // means after 0.2 s.
  Make(R"({"floats": {"velocidad": 0}, "states": [
      {"name": "Idle", "loop": true, "transitions": [{"to": "Walk", "float": "velocidad", "greater": 0.1}]},
      {"name": "Walk", "loop": true, "transitions": [{"to": "Idle", "float": "velocidad", "less": 0.1}]},
      {"name": "Hit", "length": 0.2, "transitions": [{"to": "Idle", "exitTime": 1}]}],
    "anyState": [{"to": "Hit", "trigger": "golpe"}]})");
  root->SetActive(true);
  Frames(2);
  EXPECT_TRUE(anim->IsInState("Idle"));
  anim->SetFloat("velocidad", 2);
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Walk"));
  Frames(5);
  EXPECT_TRUE(anim->IsInState("Walk"));  // the condition still holds, but Walk has no way to itself
  anim->SetFloat("velocidad", 0);
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Idle"));

  anim->SetTrigger("golpe");
  // Six frames bring Hit to 0.1 s, half its length, so it is still playing when the second trigger
  // arrives.
  Frames(6);
  EXPECT_TRUE(anim->IsInState("Hit"));
  anim->SetTrigger("golpe");  // a new punch restarts the state
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Hit"));
  // Being in Hit proves nothing by itself, since it was there before. The time does: one frame
  // after a restart, against seven without one.
  EXPECT_NEAR(anim->stateTime(), kFrame, 1e-6);
  Frames(11);  // 0.2 s into Hit: the exit is taken on the next frame
  EXPECT_TRUE(anim->IsInState("Hit"));
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimatorTest, UnusedTriggerWaitsUntilATransitionTakesItOrItIsReset) {
  Make(R"({"states": [
      {"name": "In", "length": 0.5, "transitions": [{"to": "Open", "exitTime": 1}]},
      {"name": "Open", "transitions": [{"to": "Out", "trigger": "out"}]},
      {"name": "Out"}]})");
  root->SetActive(true);
  // Set while In is playing, which has no transition for it. It must survive the change to Open,
  // where it is then used up.
  anim->SetTrigger("out");
  Frames(10);
  EXPECT_TRUE(anim->IsInState("In"));
  EXPECT_TRUE(anim->IsTriggerSet("out"));
  // In ends after 30 frames and its exit needs one more. 40 frames in total leave room for the
  // second transition to follow.
  Frames(30);
  EXPECT_TRUE(anim->IsInState("Out"));
  EXPECT_FALSE(anim->IsTriggerSet("out"));

  anim->Play("Open");
  // Set and reset with no frame in between, so Open never gets to see the trigger.
  anim->SetTrigger("out");
  anim->ResetTrigger("out");
  Frames(3);
  EXPECT_TRUE(anim->IsInState("Open"));

  Debug::Clear();
  anim->SetTrigger("nope");
  // Asked for twice on purpose: an unknown name is reported once, not on each call.
  anim->SetTrigger("nope");
  int warnings = 0;
  for (auto& l : Debug::Lines()) warnings += l.find("no trigger \"nope\"") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(AnimatorTest, ReactivationRestartsTheDefaultStateAndParameters) {
  Make(kPanel);
  root->SetActive(true);
  anim->SetTrigger("out");
  // Out is half played by now, with scale about 0.5, so the scale of 1 read later can only come
  // from a fresh start.
  Frames(30);
  ASSERT_TRUE(anim->IsInState("Out"));
  root->SetActive(false);
  anim->SetTrigger("out");  // lost: enabling starts over
  root->SetActive(true);
  EXPECT_TRUE(anim->IsInState("Shown"));
  EXPECT_FLOAT_EQ(root->transform().localScale().x, 1);  // the default pose at once, before any frame
  EXPECT_FALSE(anim->IsTriggerSet("out"));
  EXPECT_EQ(anim->stateTime(), 0);
}

TEST_F(AnimatorTest, EventHandlerThatDeactivatesTheObjectEndsTheClip) {
  class Closer : public Component {
  public:
    int calls = 0;
    void Reflect(Reflector& r) override {
      r.Handler("Hit", [this](int) {
        ++calls;
        gameObject()->SetActive(false);
      });
    }
  };
  // Both events fall in the same frame. The first handler deactivates the object, and the second
  // event must then be dropped although its time has also been reached.
  Make(R"({"states": [{"name": "A", "length": 1, "events": [
      {"time": 0.1, "handler": "Hit", "arg": 0}, {"time": 0.1, "handler": "Hit", "arg": 1}]}]})");
  auto* closer = root->AddComponent<Closer>();
  root->SetActive(true);
  Frames(30);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(closer->calls, 1);
}

}  // namespace
}  // namespace jp
