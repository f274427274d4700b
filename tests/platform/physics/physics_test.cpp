/*
 * Runs small scenes through a PhysicsWorld inside an Engine and checks the velocities, positions,
 * messages and ray hits that come out. The fixture adds the world first; a test then makes objects
 * through the helpers, sets their fields and advances time with Step, where one frame is one fixed
 * step of 0.02 s. Recorder components keep the messages their object received, stamped with the
 * step count, so a test can check both what happened and when. The determinism test builds engines
 * of its own and compares two runs bit by bit.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../common/claw_case.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/physics/physics_world.h"
#include "platform/picking/scene_picking.h"
#include "platform/render/camera.h"

namespace jp {
namespace {

// Logs the physics messages its object receives, with the step they came after.
class Recorder : public Component {
public:
  // Entries read like "enter Ball @63": the kind of message, the other object's tag, and the
  // number of steps the world had made.
  std::vector<std::string> log;
  int presses = 0;
  void OnCollisionEnter(const Collision& c) override { log.push_back(Line("collision", c.gameObject)); }
  void OnTriggerEnter(Collider* c) override { log.push_back(Line("enter", c->gameObject())); }
  void OnTriggerExit(Collider* c) override { log.push_back(Line("exit", c->gameObject())); }
  void OnMouseDown() override { ++presses; }

private:
  // The step count belongs to the current world and starts with it, so the numbers in a log match
  // the count of Step calls since the fixture was built.
  static std::string Line(const char* what, GameObject* other) {
    return std::string(what) + " " + other->tag() + " @" + std::to_string(PhysicsWorld::Current()->stepCount());
  }
};

class PhysicsTest : public ::testing::Test {
protected:
  PhysicsTest() {
    Debug::SetEcho(false);
    world = engine.AddModule(std::make_unique<PhysicsWorld>());
  }
  // One frame of exactly one fixed step.
  void Step(int n = 1) {
    // Time is given in separate frames so that n calls make n steps: Step(50) is one second.
    for (int i = 0; i < n; ++i) engine.Frame(0.02);
  }
  // A Recorder goes on every object made here, which is what lets Rec return a usable pointer for
  // it. The tag matters only where a test reads the other side's log.
  GameObject* Make(const char* name, glm::vec3 pos, const char* tag = "Untagged") {
    GameObject* o = GameObject::Create(name);
    o->SetTag(tag);
    o->transform().SetPosition(pos);
    o->AddComponent<Recorder>();
    return o;
  }
  // Returns the collider so that the caller can set its size or radius in the same statement,
  // before the next step or ray query. Left alone, a box is 1 on a side and a sphere has radius
  // 0.5; the expected distances below rely on that.
  template <class C>
  C* AddCollider(GameObject* o, bool trigger = false) {
    auto* c = o->AddComponent<C>();
    c->isTrigger = trigger;  // the world picks field changes up before the next step
    return c;
  }
  // The fields are plain values set after the component is added. Mass already counts for an
  // impulse given before the first step, as the force mode cases show.
  Rigidbody* AddBody(GameObject* o, float mass, bool gravity, bool kinematic = false) {
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->useGravity = gravity;
    rb->isKinematic = kinematic;
    return rb;
  }
  static Recorder* Rec(GameObject* o) { return o->GetComponent<Recorder>(); }

  // The engine owns the world; the pointer beside it is only borrowed and is good for as long as
  // the engine lives.
  Engine engine;
  PhysicsWorld* world;
};

struct ForceCase {
  const char* name;
  ForceMode mode;
  // The x velocity right after AddForce, before any step, and the one after a single step.
  float atOnce, afterOneStep;
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityAtTheRightTime) {
  const ForceCase& c = GetParam();
  GameObject* o = Make("Body", {0, 0, 0});
  AddCollider<SphereCollider>(o);
  Rigidbody* rb = AddBody(o, 2, false);
  // With mass 2 and a push of 10, Impulse gives 10 / 2 = 5 at once and VelocityChange gives 10.
  // Force waits for the step and gives 10 / 2 * 0.02 = 0.1; Acceleration leaves the mass out and
  // gives 10 * 0.02 = 0.2.
  rb->AddForce({10, 0, 0}, c.mode);
  EXPECT_NEAR(rb->velocity().x, c.atOnce, 1e-6);
  Step();
  EXPECT_NEAR(rb->velocity().x, c.afterOneStep, 1e-6);
  // A force lasts for the one step after the call. Were it kept, the Force case would reach 0.4
  // here.
  Step(3);
  EXPECT_NEAR(rb->velocity().x, c.afterOneStep, 1e-6) << "the force must not act again";
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 0, 0.1f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 0, 0.2f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 5, 5},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, FallsAtGravityAndFollowsAGravityChange) {
  GameObject* o = Make("Body", {0, 10, 0});
  AddCollider<SphereCollider>(o);
  Rigidbody* rb = AddBody(o, 1, true);
  // 50 steps are 1 s, so the speed is g itself. The drop is 9.81 * 0.0004 * 1275, about 5.0;
  // moving by the old velocity instead of the new one would give 1225 in place of 1275, and about
  // 4.8.
  Step(50);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3);
  // Semi-implicit Euler: y drops by g dt^2 n(n+1)/2.
  EXPECT_NEAR(o->transform().position().y, 10 - 9.81f * 0.0004f * 50 * 51 / 2, 1e-3);
  // The whole vector is replaced, so y keeps the speed it has already gained while z picks up 2
  // m/s over the next second.
  Physics::SetGravity({0, 0, 2});
  Step(50);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3);
  EXPECT_NEAR(rb->velocity().z, 2, 1e-3);
}

TEST_F(PhysicsTest, FrozenAxesHold) {
  GameObject* o = Make("Body", {1, 2, 3});
  AddCollider<BoxCollider>(o);
  Rigidbody* rb = AddBody(o, 1, true);
  rb->constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
  // The frozen axes are pushed in three ways, by force, by torque and by a velocity set outright,
  // because a freeze that only dropped forces would still let the body drift at 3 m/s.
  rb->AddForce({500, 0, 500});
  rb->AddTorque({50, 50, 50});
  rb->SetVelocity({3, 0, 3});
  Step(20);
  glm::vec3 p = o->transform().position();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.z, 3);
  EXPECT_LT(p.y, 2) << "the free axis still falls";
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0, 1e-6);
  glm::quat q = o->transform().rotation();
  // A quaternion and its negative are the same rotation, so no turn means w is 1 or -1.
  EXPECT_NEAR(std::fabs(q.w), 1, 1e-6);
}

TEST_F(PhysicsTest, ASleepingBodyWakesOnAForce) {
  GameObject* floor = Make("Floor", {0, -0.5f, 0});
  AddCollider<BoxCollider>(floor)->size = {20, 1, 20};
  GameObject* o = Make("Box", {0, 0.5f, 0});
  AddCollider<BoxCollider>(o);
  Rigidbody* rb = AddBody(o, 1, true);
  // Waits at most 400 steps, 8 s, and stops on the first step that finds the body asleep, so the
  // force below meets a body that has only just gone to sleep.
  for (int i = 0; i < 400 && !rb->IsSleeping(); ++i) Step();
  ASSERT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 2000, 0});
  Step();
  EXPECT_GT(rb->velocity().y, 1);
  EXPECT_FALSE(rb->IsSleeping());
}

// Under strong gravity (90 m/s^2, as in the claw machine) a resting pile of balls and boxes on one floor box
// falls asleep and then stays still: no body loses its floor for a step.
TEST_F(PhysicsTest, APileRestsStillUnderStrongGravity) {
  Physics::SetGravity({0, -90, 0});
  GameObject* floor = Make("Floor", {0, -0.5f, 0});
  AddCollider<BoxCollider>(floor)->size = {4, 1, 4};
  // Sides 0 and 1 stand at x = -1.1 and 1.1, sides 2 and 3 at z = -1.1 and 1.1. At 0.2 thick their
  // inner faces are at 1.0, and the length of 2.4 reaches the outer faces of the neighbours, which
  // closes the corners.
  for (int side = 0; side < 4; ++side) {
    float along = side < 2 ? 1.0f : 0.0f, sign = side % 2 ? 1.0f : -1.0f;
    GameObject* wall = Make("Wall", {sign * 1.1f * along, 0.5f, sign * 1.1f * (1 - along)});
    AddCollider<BoxCollider>(wall)->size = {along > 0 ? 0.2f : 2.4f, 1, along > 0 ? 2.4f : 0.2f};
  }
  std::vector<Rigidbody*> bodies;
  // Three layers of four, 0.4 apart in x and in height. The balls are 0.34 across and the boxes
  // 0.3, so no two bodies overlap at the start and nothing is thrown apart by the first step.
  // Every third body is a box.
  for (int i = 0; i < 12; ++i) {
    GameObject* o = Make("Prize", {float(i % 4) * 0.4f - 0.6f, 0.3f + float(i / 4) * 0.4f, float(i % 3) * 0.1f});
    if (i % 3 == 2) {
      AddCollider<BoxCollider>(o)->size = {0.3f, 0.3f, 0.3f};
    } else {
      AddCollider<SphereCollider>(o)->radius = 0.17f;
    }
    bodies.push_back(AddBody(o, 1, true));
  }
  auto asleep = [&] { return std::all_of(bodies.begin(), bodies.end(), [](Rigidbody* rb) { return rb->IsSleeping(); }); };
  for (int i = 0; i < 1000 && !asleep(); ++i) Step();
  ASSERT_TRUE(asleep()) << "the pile settles within 20 s";
  std::vector<glm::vec3> rest;
  for (Rigidbody* rb : bodies) rest.push_back(rb->transform().position());
  float worst = 0;
  // Ten more seconds, measured after every step and not just at the end, so a body that sinks for
  // one step and is pushed back still shows up in worst.
  for (int i = 0; i < 500; ++i) {
    Step();
    for (size_t k = 0; k < bodies.size(); ++k)
      worst = std::max(worst, glm::length(bodies[k]->transform().position() - rest[k]));
  }
  EXPECT_LT(worst, 1e-4f) << "a resting body moved";
  EXPECT_TRUE(asleep());
}

// A mover crosses a unit box at x = 0 at 1 m/s from x = -2 (radius 0.25): it overlaps from x > -0.75, so
// after step 63, and leaves once x > 0.75, after step 138.
struct CrossingCase {
  const char* name;
  bool kinematic;      // moved by its transform instead of a velocity
  bool moverTrigger;   // the trigger is on the mover, the box is solid
};

class TriggerCrossingTest : public PhysicsTest, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(TriggerCrossingTest, EnterAndExitOnTheirSteps) {
  const CrossingCase& c = GetParam();
  GameObject* box = Make("Box", {0, 0, 0}, "Box");
  // Exactly one of the pair is a trigger: the box, or the ball when moverTrigger is set.
  AddCollider<BoxCollider>(box, !c.moverTrigger);
  GameObject* ball = Make("Ball", {-2, 0, 0}, "Ball");
  AddCollider<SphereCollider>(ball, c.moverTrigger)->radius = 0.25f;
  Rigidbody* rb = AddBody(ball, 1, false, c.kinematic);
  if (!c.kinematic) rb->SetVelocity({1, 0, 0});
  // 160 steps carry the ball to x = 1.2, well past the exit, so a late or second message would be
  // in the logs too.
  for (int n = 1; n <= 160; ++n) {
    // The position is set before the step, so step n sees x = -2 + 0.02 n, the same place the
    // velocity mover reaches at the end of step n. That is why both kinds share the numbers: x is
    // -0.74 at step 63 and 0.76 at step 138.
    if (c.kinematic) ball->transform().SetPosition({-2 + 0.02f * float(n), 0, 0});
    Step();
  }
  // Comparing the whole log also rules out repeats while the two overlap, and collision messages
  // from a pair with a trigger in it.
  EXPECT_EQ(Rec(box)->log, (std::vector<std::string>{"enter Ball @63", "exit Ball @138"}));
  EXPECT_EQ(Rec(ball)->log, (std::vector<std::string>{"enter Box @63", "exit Box @138"}));
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerCrossingTest,
                         ::testing::Values(CrossingCase{"RollingSphere", false, false},
                                           CrossingCase{"KinematicMover", true, false},
                                           CrossingCase{"TriggerOnKinematicMover", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The boxes overlap by 0.8 in x and one is a trigger, yet neither object has a Rigidbody, and a
// pair without a body sends no messages.
TEST_F(PhysicsTest, TwoStaticCollidersNeverMeet) {
  GameObject* a = Make("A", {0, 0, 0}, "A");
  AddCollider<BoxCollider>(a, true);
  GameObject* b = Make("B", {0.2f, 0, 0}, "B");
  AddCollider<BoxCollider>(b);
  Step(5);
  EXPECT_TRUE(Rec(a)->log.empty());
  EXPECT_TRUE(Rec(b)->log.empty());
}

TEST_F(PhysicsTest, CollisionBeginReachesBothSidesOnceWithTheOthersTag) {
  GameObject* floor = Make("Floor", {0, -0.5f, 0}, "Floor");
  AddCollider<BoxCollider>(floor)->size = {20, 1, 20};
  GameObject* ball = Make("Ball", {0, 1, 0}, "Ball");
  AddCollider<SphereCollider>(ball);
  AddBody(ball, 1, true);
  // The ball falls 0.5 m and then lies on the floor for most of the 3 s. One entry in each log
  // means a lasting contact is reported when it begins and not again.
  Step(150);  // lands and rests
  ASSERT_EQ(Rec(floor)->log.size(), 1u);
  ASSERT_EQ(Rec(ball)->log.size(), 1u);
  // The cut drops the step number, since the step of the landing is not what is checked.
  EXPECT_EQ(Rec(floor)->log[0].substr(0, 15), "collision Ball ");
  EXPECT_EQ(Rec(ball)->log[0].substr(0, 16), "collision Floor ");
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
}

// A 76 m/s ball moves 1.5 m a step: unswept it passes through a 0.5 m can (a body); swept it knocks the
// can. Swept or not it meets a thin wall (a static collider: every body is swept against those) and comes
// to rest in front of it.
struct SweepCase {
  const char* name;
  bool swept;
  bool dynamicTarget;
  bool expectHit;
};

class SweepTest : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, AFastBallMeetsACanOnlyWhenSweptAndAWallAlways) {
  const SweepCase& c = GetParam();
  GameObject* target = Make("Target", {0, 0, 5}, "Can");
  AddCollider<BoxCollider>(target)->size = {0.5f, 0.5f, c.dynamicTarget ? 0.5f : 0.05f};
  if (c.dynamicTarget) AddBody(target, 0.3f, false);
  GameObject* ball = Make("Ball", {0, 0, 0}, "Ball");
  auto* col = AddCollider<SphereCollider>(ball);
  col->radius = 0.1f;
  col->continuousCollision = c.swept;
  Rigidbody* rb = AddBody(ball, 1, false);
  // One step at rest before the throw, so that the flight starts from z = 0 in a world that
  // already holds both objects.
  Step();
  // At 76 * 0.02 = 1.52 m a step the ball stands at z = 4.56 after three steps and at 6.08 after
  // four. With its radius of 0.1 it touches the can only between 4.65 and 5.35, so neither end of
  // the fourth step overlaps it.
  rb->SetVelocity({0, 0, 76});
  Step(10);
  // The hit is read from the target's log, so it counts even if the ball has bounced away by the
  // tenth step.
  bool hit = !Rec(target)->log.empty();
  EXPECT_EQ(hit, c.expectHit) << c.name;
  if (c.expectHit && c.dynamicTarget) {
    EXPECT_GT(target->transform().position().z, 5.2f) << "the can was knocked";
  } else if (c.expectHit) {
    EXPECT_LT(ball->transform().position().z, 5) << "the ball stayed in front";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SweepTest,
                         ::testing::Values(SweepCase{"unswept can", false, true, false},
                                           SweepCase{"swept can", true, true, true},
                                           SweepCase{"unswept wall", false, false, true},
                                           SweepCase{"swept wall", true, false, true}),
                         [](const auto& i) {
                           // Test names may hold only letters, digits and underscores, so the
                           // spaces of the readable case names are replaced.
                           std::string n = i.param.name;
                           for (char& ch : n) if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(PhysicsTest, BouncinessCombinesByAveraging) {
  GameObject* floor = Make("Floor", {0, -0.5f, 0});
  AddCollider<BoxCollider>(floor)->size = {20, 1, 20};
  GameObject* ball = Make("Ball", {0, 2, 0});
  AddCollider<SphereCollider>(ball)->bounciness = 1;
  Rigidbody* rb = AddBody(ball, 1, true);
  float impact = 0, rebound = 0;
  for (int i = 0; i < 60 && rebound <= 0; ++i) {
    // The speed is taken before the step, because the step that lands the ball has already turned
    // it round. The first upward speed ends the loop, so later and lower bounces are not measured.
    float before = rb->velocity().y;
    Step();
    if (rb->velocity().y > 0) impact = before, rebound = rb->velocity().y;
  }
  // Falling 1.5 m gives about 5.4 m/s. If the ball never came back up, impact would still be 0 and
  // the test stops here, before the division.
  ASSERT_LT(impact, -5);
  EXPECT_NEAR(rebound / -impact, 0.5f, 0.1f) << "ball 1 and floor 0 give 0.5";
}

TEST_F(PhysicsTest, DisablingAColliderEndsItsContactsSilently) {
  GameObject* zone = Make("Zone", {0, 0, 0}, "Zone");
  Collider* trigger = AddCollider<BoxCollider>(zone, true);
  GameObject* ball = Make("Ball", {0, 0, 0}, "Ball");
  AddCollider<SphereCollider>(ball);
  AddBody(ball, 1, false);
  Step();
  ASSERT_EQ(Rec(zone)->log.size(), 1u);
  // No step runs between this and the ray. The front of the trigger and of the ball both lie at z
  // = -0.5, so a trigger still in the world could be reported in place of the ball.
  trigger->SetEnabled(false);
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject(), ball) << "removed from the world at once";
  Step(3);
  EXPECT_EQ(Rec(zone)->log.size(), 1u) << "no exit message";
  // The ball is out of the world while the trigger comes back, so step 5 has no pair to report.
  // Its return makes the overlap new: 1 + 3 + 1 steps came before, which puts the second enter at
  // step 6.
  ball->SetActive(false);
  trigger->SetEnabled(true);
  Step();
  ball->SetActive(true);
  Step();
  EXPECT_EQ(Rec(zone)->log.back(), "enter Ball @6");
}

TEST_F(PhysicsTest, AHeldBodyFollowsItsCarrierAndFallsWhenReleased) {
  GameObject* claw = Make("Claw", {0, 5, 0});
  AddCollider<BoxCollider>(claw, true);
  AddBody(claw, 1, false, true);
  GameObject* prize = Make("Prize", {0, 4, 0});
  AddCollider<SphereCollider>(prize);
  Rigidbody* rb = AddBody(prize, 1, true);
  // The prize falls for 0.1 s first and gathers speed, so the checks after the release can show
  // that this speed was dropped when it was picked up.
  Step(5);
  ASSERT_LT(prize->transform().position().y, 4);
  // Becoming the child of an object with a body takes the prize out of the simulation: from here
  // its place comes from the claw's transform and gravity does not pull it.
  prize->transform().SetParent(&claw->transform());
  glm::vec3 local = prize->transform().localPosition();
  for (int i = 1; i <= 50; ++i) {
    claw->transform().SetPosition({0.02f * float(i), 5 + 0.02f * float(i), 0});
    Step();
  }
  EXPECT_NEAR(glm::length(prize->transform().localPosition() - local), 0, 1e-5) << "held where it hangs";
  EXPECT_FALSE(rb->simulated());
  glm::vec3 released = prize->transform().position();
  prize->transform().SetParent(nullptr);
  Step(10);
  EXPECT_TRUE(rb->simulated());
  // Ten steps from rest give 9.81 * 0.2, about 1.96 m/s. Speed kept from the first fall or from
  // the claw's rise of 1 m/s would change this, and the claw's sideways motion would show in x
  // below.
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.2f, 1e-3) << "falls freely from rest";
  EXPECT_NEAR(prize->transform().position().x, released.x, 1e-5);
}

TEST_F(PhysicsTest, ACollidingChildRidesOnItsBodyWithoutHittingIt) {
  GameObject* o = Make("Body", {0, 10, 0});
  AddCollider<SphereCollider>(o);
  Rigidbody* rb = AddBody(o, 1, true);
  // The fin overlaps the ball and has no body of its own, so it counts as part of the parent's.
  // Treated as a separate solid, it would push the ball off its fall or make it spin.
  GameObject* fin = Make("Fin", {0, 10.4f, 0});
  fin->transform().SetParent(&o->transform());
  AddCollider<BoxCollider>(fin);
  Step(25);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 1e-3) << "falls freely";
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0, 1e-6);
  RaycastHit hit;
  // At the fin's height, 0.4 above the ball's centre, the ball reaches only 0.3 out while the fin
  // reaches 0.5. The ray from x = 5 therefore meets the fin first, after 4.5.
  ASSERT_TRUE(Physics::Raycast({5, fin->transform().position().y, 0}, {-1, 0, 0}, hit));
  EXPECT_EQ(hit.gameObject(), fin);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
}

TEST_F(PhysicsTest, StaticCollidersFollowTheirTransformAndScale) {
  GameObject* wall = Make("Wall", {0, 0, 5});
  AddCollider<BoxCollider>(wall);
  GameObject* zone = Make("Zone", {0, 0, 3});
  AddCollider<SphereCollider>(zone, true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject(), zone) << "triggers are hit by default";
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, false));
  EXPECT_EQ(hit.gameObject(), wall);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
  // No step runs in this test, so a ray has to see transform changes by itself. The front face
  // ends up at 6 - 1.5 = 4.5 again; following only the scale would give 3.5, and only the move
  // 5.5.
  wall->transform().SetLocalScale({1, 1, 3});
  wall->transform().SetPosition({0, 0, 6});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, false));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4);
  // The wall is 4.5 away, so a reach of 4 falls short and the call reports no hit.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4, false));
}

TEST_F(PhysicsTest, MeshCollidersAreHullsOfThePrimitives) {
  struct Case {
    const char* mesh;
    glm::vec3 scale;
    // The scale is already counted in: the sphere at scale 2 has its face 1 from the centre, so
    // the ray from the origin travels 9.
    float nearFace;  // distance from the centre to the face the ray meets, along -z
  };
  const Case cases[] = {{"box", {1, 1, 1}, 0.5f}, {"sphere", {2, 2, 2}, 1}, {"cylinder", {1, 1, 1}, 0.5f},
                        {"cone", {1, 1, 1}, 0.5f}, {"capsule", {1, 1, 1}, 0.5f}, {"torus", {1, 1, 1}, 0.5f}};
  for (const Case& c : cases) {
    GameObject* o = Make(c.mesh, {0, 0, 10});
    o->transform().SetLocalScale(c.scale);
    auto* mc = o->AddComponent<MeshCollider>();
    // The mesh is named after the component is added and the ray follows without a step, so the
    // hull has to be ready by the time of the query. The tolerance of 0.03 leaves room for round
    // shapes built from flat faces.
    mc->mesh = c.mesh;
    RaycastHit hit;
    // The cone is widest at its base: aim there.
    float y = std::string(c.mesh) == "cone" ? -0.49f : 0.0f;
    ASSERT_TRUE(Physics::Raycast({0, y, 0}, {0, 0, 1}, hit)) << c.mesh;
    EXPECT_NEAR(hit.distance, 10 - c.nearFace, 0.03f) << c.mesh;
    // The shapes share one place, so each is switched off before the next ray is cast.
    o->SetActive(false);
  }
}

// Offers one press at a screen point in the frame after Press().
class PressAt : public Module {
public:
  glm::vec2 point{0.0f};
  bool armed = false;
  // A frame that is not armed sends a release, so a press lasts one frame and the next armed frame
  // counts as a new one.
  void PollInput() override {
    if (armed) Input::PointerDown(point);
    else Input::PointerUp(point);
    armed = false;
  }
};

// An interface that takes every press.
class Panel : public Module {
public:
  int taken = 0;
  int pressPriority() const override { return 100; }
  // Returning true says the press is taken, and nothing behind the panel gets to see it.
  bool HandlePress(glm::vec2) override { return ++taken, true; }
};

TEST_F(PhysicsTest, APressGoesToTheNearestColliderUnlessThePanelTakesIt) {
  GameObject* cam = Make("Camera", {0, 0, 0}, "MainCamera");
  cam->AddComponent<Camera>();
  engine.AddModule(std::make_unique<ScenePicking>());
  auto* press = engine.AddModule(std::make_unique<PressAt>());
  // The middle of the screen looks straight down +z from the camera at the origin, where the zone
  // at 3, the near box at 5 and the far box at 10 lie one behind the other.
  press->point = {Screen::width() / 2.0f, Screen::height() / 2.0f};
  GameObject* far = Make("Far", {0, 0, 10});
  AddCollider<BoxCollider>(far)->size = {4, 4, 1};
  GameObject* near = Make("Near", {0, 0, 5});
  AddCollider<BoxCollider>(near);
  GameObject* zone = Make("Zone", {0, 0, 3});
  AddCollider<SphereCollider>(zone, true);
  auto pressOnce = [&] {
    press->armed = true;
    Step();
    Step();  // release
  };
  pressOnce();
  EXPECT_EQ(Rec(zone)->presses, 1) << "triggers take presses too";
  // The front object is taken away after each press, once by deactivating the object and once by
  // disabling its collider, so both ways must open the view to the next one.
  zone->SetActive(false);
  pressOnce();
  EXPECT_EQ(Rec(near)->presses, 1);
  near->GetComponent<Collider>()->SetEnabled(false);
  pressOnce();
  EXPECT_EQ(Rec(far)->presses, 1);

  // The panel joins last and still gets the press ahead of the scene. The far box keeps its count
  // of 1 from the press before.
  auto* panel = engine.AddModule(std::make_unique<Panel>());
  pressOnce();
  EXPECT_EQ(panel->taken, 1);
  EXPECT_EQ(Rec(far)->presses, 1) << "the panel in front blocks the scene";
}

TEST_F(PhysicsTest, ScreenPointOfAnObjectIsItsBoundsCentreThroughTheCamera) {
  GameObject* cam = Make("Camera", {0, 1, -2}, "MainCamera");
  Camera* camera = cam->AddComponent<Camera>();
  GameObject* o = Make("Target", {1, 0, 6});
  // The offset centre puts the bounds' middle at (1, 0.5, 6), half a unit above the object's own
  // position, so the test can tell the two apart.
  AddCollider<BoxCollider>(o)->center = {0, 0.5f, 0};
  auto* picking = engine.AddModule(std::make_unique<ScenePicking>());
  auto p = picking->ScreenPointOf(o);
  ASSERT_TRUE(p.has_value());
  glm::vec3 expect = camera->WorldToScreenPoint({1, 0.5f, 6});
  EXPECT_NEAR(p->x, expect.x, 1e-3);
  EXPECT_NEAR(p->y, expect.y, 1e-3);
  // The camera stands at z = -2 and looks along +z, so this object is behind it. Dividing by its
  // negative depth would give a mirrored point, and the answer has to be empty instead.
  GameObject* behind = Make("Behind", {0, 0, -10});
  EXPECT_FALSE(picking->ScreenPointOf(behind).has_value());
}

// The positions of a small pile after a few seconds, as raw bits.
std::vector<float> RunPile() {
  // The engine is local, so a run leaves no world behind for the next one to share.
  Engine engine;
  engine.AddModule(std::make_unique<PhysicsWorld>());
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {10, 1, 10};
  std::vector<GameObject*> bodies;
  // Four layers of three, with unit shapes only 0.3 apart in x. They overlap from the start, so
  // the solver has to push them apart, and a difference in the order of contacts would soon spread
  // through the pile.
  for (int i = 0; i < 12; ++i) {
    GameObject* o = GameObject::Create("Body");
    o->transform().SetPosition({0.3f * float(i % 3), 0.6f + 1.1f * float(i / 3), 0.2f * float(i % 2)});
    o->transform().SetLocalEulerAngles({10.0f * float(i), 5, 0});
    if (i % 2) o->AddComponent<SphereCollider>(); else o->AddComponent<BoxCollider>();
    o->AddComponent<Rigidbody>()->AddForce({float(i), 0, 50}, ForceMode::Force);
    bodies.push_back(o);
  }
  // Three seconds in frames of 1/60 s, which do not line up with the 0.02 s steps, so the sharing
  // out of frame time into steps is repeated as well.
  for (int f = 0; f < 180; ++f) engine.Frame(1.0 / 60);
  std::vector<float> out;
  for (GameObject* o : bodies) {
    glm::vec3 p = o->transform().position();
    glm::quat q = o->transform().rotation();
    // Seven floats per body, position first, which makes element 1 of the result the height of the
    // first body.
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

TEST(PhysicsDeterminism, TwoFreshWorldsGiveTheSameBodies) {
  Debug::SetEcho(false);
  std::vector<float> a = RunPile(), b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  // The bytes are compared, not the values, so there is no tolerance and even 0 and -0 count as
  // different.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // The first body starts at a height of 0.6. Without this check two piles that never moved would
  // pass as equal.
  EXPECT_NE(a[1], 0.6f) << "the pile moved";
}

}  // namespace
}  // namespace jp

namespace jp {
namespace {

// Four claw machines whose piles drop in at once from the game's ten drop points, several bodies from one
// point: a crowd lands on the bodies below it and shoves some down or aside faster than their size a step.
// None ends the step in the floor or the seam beside a wall, from where it would fall out of the bottom.
TEST_F(PhysicsTest, ACrowdLandingInTheClawsCaseShovesNoBodyThroughItsFloor) {
  Physics::SetGravity({0, -90, 0});
  claw_case::Pile pile = claw_case::Build(4, claw_case::Drop::Points);
  // One second in frames of 1/60 s; the bodies are counted once, at its end.
  for (int f = 0; f < 60; ++f) engine.Frame(1.0 / 60);
  EXPECT_EQ(claw_case::Through(pile), 0);
}

// Under the claw's strong gravity a pile comes to rest and sleeps; asleep it meets its floor once, not
// again; a floor that moves or goes away wakes what rests on it.
TEST_F(PhysicsTest, APileAtRestSleepsAndWakesWhenItsFloorMovesOrGoes) {
  Physics::SetGravity({0, -90, 0});
  GameObject* floor = Make("Floor", {0, -0.5f, 0}, "Floor");
  AddCollider<BoxCollider>(floor)->size = {4, 1, 4};
  std::vector<Rigidbody*> pile;
  // Three columns of two boxes, with gaps of 0.1 between them and 0.05 under the lowest, so the
  // pile has to land before it can rest.
  for (int i = 0; i < 6; ++i) {
    GameObject* o = Make("Box", {0.6f * float(i % 3) - 0.6f, 0.3f + 0.6f * float(i / 3), 0.05f * float(i)}, "Box");
    AddCollider<BoxCollider>(o)->size = {0.5f, 0.5f, 0.5f};
    pile.push_back(AddBody(o, 0.4f, true));
  }
  // Gives a count instead of a yes or no, because the test asks both for all six asleep and for
  // none.
  auto asleep = [&] {
    int n = 0;
    for (Rigidbody* rb : pile) n += rb->IsSleeping();
    return n;
  };
  Step(300);
  ASSERT_EQ(asleep(), 6) << "a pile at rest under 90 m/s^2 sleeps";
  // The landing itself may bring several messages, so the number is noted once the pile sleeps and
  // only its growth is checked.
  const size_t met = Rec(floor)->log.size();
  ASSERT_GT(met, 0u);
  Step(100);
  EXPECT_EQ(Rec(floor)->log.size(), met) << "a sleeping body met its floor again";

  // The floor's top goes from 0 to -0.1. One step later the upper boxes must be awake too, though
  // they do not touch the floor themselves.
  floor->transform().SetPosition({0, -0.6f, 0});
  Step();
  EXPECT_EQ(asleep(), 0) << "the floor moved under the pile";
  Step(300);
  ASSERT_EQ(asleep(), 6);
  floor->GetComponent<BoxCollider>()->SetEnabled(false);
  // Ten steps under 90 m/s^2 drop a body by 90 * 0.0004 * 55, about 2 m. The lowest boxes rested
  // near y = 0.15, so they end well below -1.
  Step(10);
  EXPECT_EQ(asleep(), 0) << "the floor went away";
  EXPECT_LT(pile[0]->transform().position().y, -1.0f) << "and the pile fell";
}

}  // namespace
}  // namespace jp
