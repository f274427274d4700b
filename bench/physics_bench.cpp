// Cost of one fixed step with a settling pile of bodies on a floor, and of a press raycast.
#include <benchmark/benchmark.h>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace {

// The floor is 1 high and centred at y = -0.5, so its top lies at y = 0. Bodies go up in layers of
// three: body 7 starts at x = 0, y = 0.6 + 2 * 1.05 = 2.7, z = 0.1. The small z shift of odd
// bodies keeps the columns from balancing exactly.
void BuildPile(int count) {
  jp::GameObject* floor = jp::GameObject::Create("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<jp::BoxCollider>()->size = {10, 1, 10};
  for (int i = 0; i < count; ++i) {
    jp::GameObject* o = jp::GameObject::Create("Body");
    o->transform().SetPosition({0.4f * float(i % 3) - 0.4f, 0.6f + 1.05f * float(i / 3), 0.1f * float(i % 2)});
    if (i % 2)
      o->AddComponent<jp::SphereCollider>();
    else
      o->AddComponent<jp::MeshCollider>()->mesh = "cylinder";
    o->AddComponent<jp::Rigidbody>();
  }
}

void BM_PileStep(benchmark::State& state) {
  jp::Debug::SetEcho(false);
  jp::Engine engine;
  auto* world = engine.AddModule(std::make_unique<jp::PhysicsWorld>());
  BuildPile(int(state.range(0)));
  for (int i = 0; i < 20; ++i) world->FixedStep(0.02f);  // past the first fall
  // FixedStep is called directly, so the rest of an engine frame stays out of the timing.
  for (auto _ : state) world->FixedStep(0.02f);
}
BENCHMARK(BM_PileStep)->Arg(8)->Arg(26)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
  jp::Debug::SetEcho(false);
  jp::Engine engine;
  auto* world = engine.AddModule(std::make_unique<jp::PhysicsWorld>());
  BuildPile(26);
  world->FixedStep(0.02f);
  jp::RaycastHit hit;
  // The ray falls 20 while moving 10 along z, so it is aimed at the floor's middle.
  for (auto _ : state) benchmark::DoNotOptimize(jp::Physics::Raycast({0, 20, -10}, {0, -1, 0.5f}, hit));
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace
