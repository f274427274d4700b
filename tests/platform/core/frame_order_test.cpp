/*
 * Runs a small game engine frame by frame and checks when component calls, routines, destruction
 * and cloning take effect. Test components append lines to the log shared through Calls(), or keep
 * their own list of resume frames, and each test compares these with an exact expected order. The
 * usual path is to build objects, run a frame so that they start, clear the log, then act and run
 * more frames. Actions are taken between frames, so their effect shows in the next one. Later
 * tests cover handlers called by name, rotations, parenting and random numbers.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/random.h"

using namespace jp;
using namespace jp::test;

namespace {
// Half a second is 30 of these steps and a tenth is 6; the frame counts expected below depend on
// this length.
constexpr double kFrame = 1.0 / 60;

class Core : public ::testing::Test {
protected:
  void SetUp() override {
    Debug::SetEcho(false);
    RegisterTestTypes();
    // The log outlives a single test, so lines left by an earlier one would break the exact
    // comparisons.
    Calls().clear();
  }
  Engine engine;
};

// Counts the frames at which its routine resumes.
class Waiter : public Component {
public:
  std::vector<long long> resumed;
  bool finished = false;
  // Gives two entries when it runs to its end: the frame in which the timed wait is over, then the
  // frame after it. A start after frame 1 with a wait of 0 gives 2 and 3.
  Routine WaitTwice(float s) {
    co_await WaitForSeconds{s};
    resumed.push_back(Time::frameCount());
    co_await NextFrame{};
    resumed.push_back(Time::frameCount());
    finished = true;
  }
  // Has no end of its own, so the routine stops only when something outside it, such as its object
  // going inactive, ends it.
  Routine Forever() {
    for (;;) {
      co_await NextFrame{};
      resumed.push_back(Time::frameCount());
    }
  }
  Routine Inner() {
    co_await WaitForSeconds{0.1f};
    // A marker rather than a frame number, so that a test can tell the inner routine's entry from
    // the outer one's.
    resumed.push_back(-1);
  }
  Routine Outer() {
    co_await Inner();
    resumed.push_back(Time::frameCount());
  }
  Routine SelfDeactivate() {
    co_await NextFrame{};
    // Deactivating the object does not cut the running code short: 99 is still recorded, while
    // 100, which lies behind the next wait, is not.
    gameObject()->SetActive(false);
    resumed.push_back(99);  // runs: the routine ends at its next wait
    co_await NextFrame{};
    resumed.push_back(100);
  }
  void Update() override { Calls().push_back("Waiter.Update@" + std::to_string(Time::frameCount())); }
};
}  // namespace

TEST_F(Core, ComponentActivatedInFrameNStartsInFrameNPlusOneBeforeItsFirstUpdate) {
  GameObject* a = GameObject::Create("A");
  auto* ra = a->AddComponent<Recorder>();
  ra->id = "a";
  engine.Frame(kFrame);  // frame 1
  GameObject* b = GameObject::Create("B");
  b->SetActive(false);
  auto* rb = b->AddComponent<Recorder>();
  rb->id = "b";
  Calls().clear();
  engine.Frame(kFrame);  // frame 2: b still inactive
  // Between frames 2 and 3, so b's first frame is 3. The expected log puts b.Start@3 ahead of
  // a.Update@3: starts come before the whole update pass, not just before b's own update.
  b->SetActive(true);
  engine.Frame(kFrame);  // frame 3: b starts and updates
  std::vector<std::string> want = {"a.Update@2", "a.LateUpdate@2", "b.Awake", "b.OnEnable",
                                   "b.Start@3",  "a.Update@3",     "b.Update@3", "a.LateUpdate@3", "b.LateUpdate@3"};
  EXPECT_EQ(Calls(), want);
}

namespace {
// Components with only one of the frame's two calls, or neither (only a Start).
class OnlyUpdate : public Component {
public:
  std::string id;
  void Update() override { Calls().push_back(id + ".Update@" + std::to_string(Time::frameCount())); }
};
class OnlyLate : public Component {
public:
  std::string id;
  void LateUpdate() override { Calls().push_back(id + ".LateUpdate@" + std::to_string(Time::frameCount())); }
};
class OnlyStart : public Component {
public:
  std::string id;
  void Start() override { Calls().push_back(id + ".Start@" + std::to_string(Time::frameCount())); }
};
}  // namespace

// Each component gets just the calls its class has, frame after frame in creation order, whether or not
// others around it have none; one enabled late starts in the frame after, and one that went away gets none.
TEST_F(Core, EachComponentGetsTheCallsItHasInCreationOrder) {
  GameObject* o = GameObject::Create("O");
  o->AddComponent<OnlyStart>()->id = "s";
  o->AddComponent<OnlyLate>()->id = "l";
  auto* late = o->AddComponent<Recorder>();
  late->id = "r";
  // Disabled before any frame has run, so its Start is still owed when it is enabled again after
  // frame 2.
  late->SetEnabled(false);
  o->AddComponent<OnlyUpdate>()->id = "u";
  GameObject* gone = GameObject::Create("Gone");
  gone->AddComponent<OnlyUpdate>()->id = "g";
  engine.Frame(kFrame);  // frame 1
  Destroy(gone);
  engine.Frame(kFrame);  // frame 2: g's last
  // Drops the lines of frames 1 and 2, among them s.Start@1, so the component with only a Start
  // must add nothing from here on.
  Calls().clear();
  late->SetEnabled(true);  // between frames: it starts in the next
  engine.Frame(kFrame);     // frame 3
  engine.Frame(kFrame);
  // All updates of a frame come before its first late update. Within each pass the order of adding
  // holds: l was added before r and r before u, which gives r, u and then l, r. There is no second
  // r.Awake, as enabling again repeats only OnEnable.
  std::vector<std::string> want = {"r.OnEnable",     "r.Start@3",      "r.Update@3", "u.Update@3",
                                   "l.LateUpdate@3", "r.LateUpdate@3", "r.Update@4", "u.Update@4",
                                   "l.LateUpdate@4", "r.LateUpdate@4"};
  EXPECT_EQ(Calls(), want);
}

TEST_F(Core, RoutinesResumeAfterUpdateAndNeverInTheFrameTheyBeganWaiting) {
  GameObject* o = GameObject::Create("O");
  auto* w = o->AddComponent<Waiter>();
  engine.Frame(kFrame);  // frame 1
  // Starting a routine runs it at once up to its first wait, outside any frame; a wait of 0 s
  // still holds it until the next frame.
  w->StartRoutine(w->WaitTwice(0.0f));
  EXPECT_TRUE(w->resumed.empty());  // ran to its first wait only
  Calls().clear();
  engine.Frame(kFrame);  // frame 2: wait of 0 s resumes here, after Update
  EXPECT_EQ(w->resumed, std::vector<long long>({2}));
  EXPECT_EQ(Calls(), std::vector<std::string>({"Waiter.Update@2"}));
  engine.Frame(kFrame);
  EXPECT_EQ(w->resumed, std::vector<long long>({2, 3}));
  EXPECT_TRUE(w->finished);
  // A routine that has run to its end leaves the engine's count.
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Core, HalfASecondIsThirtyFramesAndTimeScaleZeroFreezesWaitsAndDestroys) {
  GameObject* o = GameObject::Create("O");
  auto* w = o->AddComponent<Waiter>();
  GameObject* doomed = GameObject::Create("Doomed");
  Ref<GameObject> doomedRef(doomed);
  engine.Frame(kFrame);
  w->StartRoutine(w->WaitTwice(0.5f));
  Destroy(doomed, 0.5f);
  // One frame short of the 30 that make half a second, so both the wait and the delayed destroy
  // must still be pending.
  for (int i = 0; i < 29; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(w->resumed.empty());
  EXPECT_TRUE(doomedRef);
  Time::SetTimeScale(0);
  // At time scale 0 these 100 frames add nothing to either delay, though they are far longer than
  // the time left.
  for (int i = 0; i < 100; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(w->resumed.empty());
  EXPECT_TRUE(doomedRef);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  Time::SetTimeScale(1);
  // The thirtieth frame of running time: the 29 counted before the freeze were kept, so a single
  // one completes both delays.
  engine.Frame(kFrame);
  EXPECT_EQ(w->resumed.size(), 1u);
  EXPECT_FALSE(doomedRef);
}

TEST_F(Core, RoutinesEndWhenTheirObjectIsDeactivatedOrDestroyed) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  GameObject* c = GameObject::Create("C");
  auto* wa = a->AddComponent<Waiter>();
  auto* wb = b->AddComponent<Waiter>();
  auto* wc = c->AddComponent<Waiter>();
  engine.Frame(kFrame);
  wa->StartRoutine(wa->Forever());
  wb->StartRoutine(wb->Forever());
  wc->StartRoutine(wc->SelfDeactivate());
  // Frame 2: each of the three routines resumes once, and the one on c turns off its own object.
  engine.Frame(kFrame);
  a->SetActive(false);
  Destroy(b);
  engine.Frame(kFrame);
  a->SetActive(true);  // a routine does not come back with its object
  engine.Frame(kFrame);
  // Still only frame 2 after two more frames, the last of them with a active again.
  EXPECT_EQ(wa->resumed, std::vector<long long>({2}));
  EXPECT_EQ(wc->resumed, std::vector<long long>({99}));
  // Covers all three ways out: deactivated from outside, destroyed, and deactivated by the routine
  // itself. For b this count is the only evidence, since its component goes away with the object.
  EXPECT_EQ(engine.routineCount(), 0u);
  (void)wb;
}

TEST_F(Core, AwaitingARoutineRunsItToItsEnd) {
  GameObject* o = GameObject::Create("O");
  auto* w = o->AddComponent<Waiter>();
  engine.Frame(kFrame);
  w->StartRoutine(w->Outer());
  for (int i = 0; i < 7; ++i) engine.Frame(kFrame);  // 0.1 s = 6 frames
  ASSERT_EQ(w->resumed.size(), 2u);
  EXPECT_EQ(w->resumed[0], -1);
  // Begun after frame 1, the six frames of waiting end in frame 7. The outer routine goes on in
  // that same frame, not one later.
  EXPECT_EQ(w->resumed[1], 7);
}

TEST_F(Core, RefReadsNullOnceItsTargetIsDestroyedAtTheEndOfTheFrame) {
  GameObject* o = GameObject::Create("O");
  GameObject* child = GameObject::Create("Child", o);
  // Its id is left at the default, which is the "r" in the log lines looked for below.
  auto* r = child->AddComponent<Recorder>();
  Ref<GameObject> ro(o);
  Ref<Recorder> rr(r);
  // A reference to a base type made from one to a derived type must go null together with it.
  Ref<Component> rc = rr;
  engine.Frame(kFrame);
  // Only the parent is destroyed; the child's component has to go with it, so its two references
  // are checked as well.
  Destroy(o);
  EXPECT_TRUE(ro);  // still usable until the frame ends
  engine.Frame(kFrame);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rr);
  EXPECT_FALSE(rc);
  EXPECT_EQ(rr.get(), nullptr);
  auto& calls = Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "r.OnDisable"), calls.end());
  // OnDestroy is the very last call, so OnDisable, found somewhere in the log, came before it.
  EXPECT_EQ(calls.back(), "r.OnDestroy");
}

TEST_F(Core, CloneCopiesPublicFieldsAndRemapsReferencesInsideTheTemplate) {
  GameObject* outside = GameObject::Create("Outside");
  GameObject* tpl = GameObject::Create("Tpl");
  GameObject* part = GameObject::Create("Part", tpl);
  auto* h = tpl->AddComponent<Holder>();
  auto* hp = part->AddComponent<Holder>();
  h->count = 7;
  h->tint = {1, 0, 0, 1};
  h->target = part;
  h->peer = hp;
  // One entry inside the template and one outside, to show that the choice between remapping and
  // keeping is made for each element of a list.
  h->list = {Ref<GameObject>(part), Ref<GameObject>(outside)};
  h->onDone = {Ref<Component>(hp), "Ping", {}};
  h->privateCounter = 5;
  tpl->SetActive(false);
  GameObject* clone = Instantiate(tpl);
  EXPECT_FALSE(clone->activeSelf());  // a clone of an inactive template is inactive
  auto* ch = clone->GetComponent<Holder>();
  GameObject* clonePart = clone->Find("Part");
  ASSERT_NE(clonePart, nullptr);
  EXPECT_EQ(ch->count, 7);
  EXPECT_EQ(ch->tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(ch->target.get(), clonePart);
  EXPECT_EQ(ch->peer.get(), clonePart->GetComponent<Holder>());
  EXPECT_EQ(ch->list[0].get(), clonePart);
  EXPECT_EQ(ch->list[1].get(), outside);  // outside the template: kept
  // The template holds 5 here; a field that is not public starts afresh in the clone.
  EXPECT_EQ(ch->privateCounter, 0);
  // The event's target is remapped too: the call reaches the clone's own part, and the template's
  // part keeps its empty lastArg.
  ch->onDone.Invoke();
  EXPECT_EQ(clonePart->GetComponent<Holder>()->lastArg, "ping");
  EXPECT_EQ(hp->lastArg, "");
}

TEST_F(Core, HandlersAreCalledByNameWithTheirArgument) {
  auto* h = GameObject::Create("H")->AddComponent<Holder>();
  std::string err;
  EXPECT_TRUE(InvokeHandler(*h, "SetCount", HandlerArg(4), err));
  EXPECT_EQ(h->count, 4);
  EXPECT_TRUE(InvokeHandler(*h, "Say", HandlerArg(std::string("hola")), err));
  EXPECT_EQ(h->lastArg, "hola");
  // An argument of the wrong type makes the call fail and return false; it is not converted.
  EXPECT_FALSE(InvokeHandler(*h, "SetCount", HandlerArg(std::string("x")), err));
  EXPECT_FALSE(InvokeHandler(*h, "Nope", HandlerArg(), err));
  EXPECT_NE(err.find("Nope"), std::string::npos);
}

// Negative angles and those of a full turn or more wrap round: -90 reads 270, 450 reads 90 and 360
// reads 0.
TEST_F(Core, EulerAnglesReadBackInZeroTo360) {
  GameObject* o = GameObject::Create("O");
  struct Case {
    glm::vec3 in, out;
  } cases[] = {{{0, -90, 0}, {0, 270, 0}}, {{10, 20, 30}, {10, 20, 30}}, {{-10, 0, 0}, {350, 0, 0}},
               {{0, 0, 360}, {0, 0, 0}},   {{0, 450, 0}, {0, 90, 0}}};
  for (auto& c : cases) {
    o->transform().SetLocalEulerAngles(c.in);
    glm::vec3 e = o->transform().localEulerAngles();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], c.out[i], 1e-3) << "axis " << i << " of " << c.in.y;
  }
}

TEST_F(Core, ParentingKeepsWorldPoseOrLocalValues) {
  GameObject* p = GameObject::Create("P");
  p->transform().SetPosition({1, 2, 3});
  p->transform().SetLocalEulerAngles({0, 90, 0});
  GameObject* c = GameObject::Create("C");
  c->transform().SetPosition({1, 2, 4});
  // With true the world pose stays and the local values are worked out again; with false, as for d
  // below, the local values stay and the object moves in the world.
  c->transform().SetParent(&p->transform(), true);
  glm::vec3 w = c->transform().position();
  EXPECT_NEAR(w.z, 4, 1e-5);
  EXPECT_NEAR(c->transform().localPosition().x, -1, 1e-5);  // +z of the world is -x of a parent turned 90°
  GameObject* d = GameObject::Create("D");
  d->transform().SetLocalPosition({0, 0, 1});
  d->transform().SetParent(&p->transform(), false);
  // The parent's forward is the world's +x, so a local (0, 0, 1) under a parent at x = 1 lands at
  // x = 2.
  EXPECT_NEAR(d->transform().position().x, 2, 1e-5);
  glm::vec3 f = p->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
}

TEST_F(Core, RandomRangesAndSeeds) {
  Random::InitState(42);
  std::vector<int> a;
  for (int i = 0; i < 200; ++i) a.push_back(Random::Range(0, 3));
  Random::InitState(42);
  // The same seed must give the same 200 numbers in the same order.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Random::Range(0, 3), a[i]);
  EXPECT_EQ(*std::max_element(a.begin(), a.end()), 2);  // the maximum is excluded
  // An empty integer range gives its lower bound, though the maximum is otherwise excluded.
  EXPECT_EQ(Random::Range(5, 5), 5);
  for (int i = 0; i < 200; ++i) {
    float f = Random::Range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
  }
}

TEST_F(Core, DisablingAComponentCallsOnDisableButKeepsItsRoutines) {
  GameObject* o = GameObject::Create("O");
  auto* w = o->AddComponent<Waiter>();
  auto* r = o->AddComponent<Recorder>();
  engine.Frame(kFrame);
  w->StartRoutine(w->Forever());
  Calls().clear();
  // Disabling a component differs from deactivating its object, which ends the routines. Here the
  // routine resumes in the next frame, while Waiter.Update is missing from the log.
  r->SetEnabled(false);
  w->SetEnabled(false);
  engine.Frame(kFrame);
  EXPECT_EQ(Calls(), std::vector<std::string>({"r.OnDisable"}));
  EXPECT_EQ(w->resumed.size(), 1u);
}
