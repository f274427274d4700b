// The claw machine's pile on its own: 8 plush spheres and 18 points balls (the claw scene's sizes, masses,
// drags and frictions) dropped into the machine's box under the claw's gravity of 90 m/s^2, physics at
// 50 Hz under 60 frames a second. Arg: copies of the machine side by side (26 bodies each). "Falling"
// times the first second after each drop (every body awake); "Settled" the pile once it has come to rest.
// Counters: bodies awake, and the cost per awake body.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

namespace {

struct Pile {
  std::vector<jp::Rigidbody*> bodies;
  std::vector<jp::GameObject*> objects;
};

void AddWall(Pile& p, glm::vec3 at, glm::vec3 scale) {
  jp::GameObject* o = jp::GameObject::Create("Wall");
  o->transform().SetPosition(at);
  o->transform().SetLocalScale(scale);
  o->AddComponent<jp::BoxCollider>();
  p.objects.push_back(o);
}

void AddMachine(Pile& p, float x) {
  const glm::vec3 o(x, 0, 0);
  AddWall(p, o + glm::vec3(0.4f, -0.5f, 0), {2.2f, 1, 2.6f});     // floor
  AddWall(p, o + glm::vec3(-1.1f, -0.5f, 0.4f), {0.8f, 1, 1.8f});  // floor beside the chute
  AddWall(p, o + glm::vec3(-1.75f, 1.75f, 0), {0.5f, 4.5f, 3.6f});
  AddWall(p, o + glm::vec3(1.75f, 1.75f, 0), {0.5f, 4.5f, 3.6f});
  AddWall(p, o + glm::vec3(0, 1.75f, 1.55f), {3.0f, 4.5f, 0.5f});
  AddWall(p, o + glm::vec3(0, 1.6f, -1.55f), {3.0f, 4.2f, 0.3f});
  AddWall(p, o + glm::vec3(-0.7f, 0.3f, -0.9f), {0.08f, 0.6f, 0.8f});  // the chute's rims
  AddWall(p, o + glm::vec3(-1.1f, 0.3f, -0.5f), {0.8f, 0.6f, 0.08f});
  AddWall(p, o + glm::vec3(-1.1f, -1.8f, -0.9f), {0.8f, 0.4f, 0.8f});
  AddWall(p, o + glm::vec3(0, -0.9f, -2.05f), {4.0f, 2.2f, 1.0f});
  for (int i = 0; i < 26; ++i) {
    const bool plush = i < 8;
    jp::GameObject* b = jp::GameObject::Create(plush ? "Plush" : "Ball");
    // A loose grid over the floor, each layer shifted, as the game drops them from its respawn points.
    const int layer = i / 9, k = i % 9;
    b->transform().SetPosition(o + glm::vec3(-0.3f + 0.7f * float(k % 3) + 0.1f * float(layer), 0.6f + 0.6f * float(layer),
                                             -0.8f + 0.85f * float(k / 3) + 0.05f * float(layer)));
    auto* s = b->AddComponent<jp::SphereCollider>();
    s->radius = plush ? 0.25f : 0.17f;
    s->friction = plush ? 0.8f : 0.5f;
    auto* rb = b->AddComponent<jp::Rigidbody>();
    rb->mass = plush ? 0.4f : 0.2f;
    rb->drag = plush ? 0.4f : 0.3f;
    rb->angularDrag = plush ? 0.6f : 0.4f;
    p.bodies.push_back(rb);
    p.objects.push_back(b);
  }
}

Pile Build(int copies) {
  Pile p;
  for (int c = 0; c < copies; ++c) AddMachine(p, 10.0f * float(c));
  return p;
}

void Remove(Pile& p) {
  for (jp::GameObject* o : p.objects) jp::Destroy(o);  // gone at the end of the next frame
  p = {};
}

// Bodies under their machine's floor (its bottom at y = -1): through it, falling for ever.
int Through(const Pile& p) {
  int n = 0;
  for (const jp::Rigidbody* rb : p.bodies) n += rb->transform().position().y < -1.0f ? 1 : 0;
  return n;
}

int Awake(const Pile& p) {
  int n = 0;
  for (const jp::Rigidbody* rb : p.bodies) n += rb->IsSleeping() ? 0 : 1;
  return n;
}

using Clock = std::chrono::steady_clock;

// Per frame: microseconds, bodies awake, and microseconds per awake body.
void Report(benchmark::State& state, double seconds, double awakeSum, double frames) {
  const double awake = awakeSum / frames, us = seconds * 1e6 / frames;
  state.counters["frame_us"] = us;
  state.counters["awake"] = awake;
  state.counters["us_per_awake"] = awake > 0 ? us / awake : 0;
}

void BM_ClawPileFalling(benchmark::State& state) {
  jp::Debug::SetEcho(false);
  jp::Engine engine;
  engine.AddModule(std::make_unique<jp::PhysicsWorld>());
  jp::Physics::SetGravity({0, -90, 0});
  double awake = 0, frames = 0, seconds = 0, through = 0;
  for (auto _ : state) {
    Pile p = Build(int(state.range(0)));
    for (int f = 0; f < 60; ++f) {
      const auto t0 = Clock::now();
      engine.Frame(1.0 / 60);
      seconds += std::chrono::duration<double>(Clock::now() - t0).count();
      awake += Awake(p);
      ++frames;
    }
    through += Through(p);
    Remove(p);
    engine.Frame(1.0 / 60);
  }
  Report(state, seconds, awake, frames);
  state.counters["through"] = through;
}

void BM_ClawPileSettled(benchmark::State& state) {
  jp::Debug::SetEcho(false);
  jp::Engine engine;
  engine.AddModule(std::make_unique<jp::PhysicsWorld>());
  jp::Physics::SetGravity({0, -90, 0});
  Pile p = Build(int(state.range(0)));
  for (int f = 0; f < 600; ++f) engine.Frame(1.0 / 60);  // ten seconds: the pile has come to rest
  double awake = 0, frames = 0, seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine.Frame(1.0 / 60);
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    awake += Awake(p);
    ++frames;
  }
  Report(state, seconds, awake, frames);
}

}  // namespace

// Falling: one iteration is a drop, its first 60 frames and the clearing away; frame_us is per frame.
BENCHMARK(BM_ClawPileFalling)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_ClawPileSettled)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
