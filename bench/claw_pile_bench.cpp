// The claw machine's pile on its own (tests/common/claw_case.h): 8 plush spheres and 18 points balls (the
// claw scene's sizes, masses, drags and frictions) dropped into the machine's case under the claw's gravity
// of 90 m/s^2, physics at 50 Hz under 60 frames a second. Arg: copies of the machine side by side (26
// bodies each). "Falling" times the first second after each drop in a grid (every body awake); "Settled"
// the pile once it has come to rest; "Crowded" drops each pile from the game's ten drop points at once,
// several bodies from one point, and counts after two seconds the bodies shoved through the 1 m floor.
// Counters: bodies awake, the cost per awake body, and `through`, bodies through the floor (all drops).
#include <benchmark/benchmark.h>

#include <chrono>

#include "../tests/common/claw_case.h"
#include "platform/core/debug.h"
#include "platform/physics/physics_world.h"

namespace {

using namespace jp::claw_case;
using Clock = std::chrono::steady_clock;

// Per frame: microseconds, bodies awake, and microseconds per awake body.
void Report(benchmark::State& state, double seconds, double awakeSum, double frames) {
  const double awake = awakeSum / frames, us = seconds * 1e6 / frames;
  state.counters["frame_us"] = us;
  state.counters["awake"] = awake;
  state.counters["us_per_awake"] = awake > 0 ? us / awake : 0;
}

// Drops the pile again and again: each iteration times `frames` frames after a drop, then clears it away.
void Drops(benchmark::State& state, Drop drop, int frames) {
  jp::Debug::SetEcho(false);
  jp::Engine engine;
  engine.AddModule(std::make_unique<jp::PhysicsWorld>());
  jp::Physics::SetGravity({0, -90, 0});
  double awake = 0, timed = 0, seconds = 0, through = 0;
  for (auto _ : state) {
    Pile p = Build(int(state.range(0)), drop);
    for (int f = 0; f < frames; ++f) {
      const auto t0 = Clock::now();
      engine.Frame(1.0 / 60);
      seconds += std::chrono::duration<double>(Clock::now() - t0).count();
      awake += Awake(p);
      ++timed;
    }
    through += Through(p);
    Remove(p);
    engine.Frame(1.0 / 60);
  }
  Report(state, seconds, awake, timed);
  state.counters["through"] = through;
}

void BM_ClawPileFalling(benchmark::State& state) { Drops(state, Drop::Grid, 60); }

void BM_ClawPileCrowded(benchmark::State& state) { Drops(state, Drop::Points, 120); }

void BM_ClawPileSettled(benchmark::State& state) {
  jp::Debug::SetEcho(false);
  jp::Engine engine;
  engine.AddModule(std::make_unique<jp::PhysicsWorld>());
  jp::Physics::SetGravity({0, -90, 0});
  Pile p = Build(int(state.range(0)), Drop::Grid);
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

// Falling and Crowded: one iteration is a drop, its first 60 (120) frames and the clearing away; frame_us
// is per frame.
BENCHMARK(BM_ClawPileFalling)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_ClawPileSettled)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClawPileCrowded)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(20);
