// The cost of one headless frame of a real booth and of the home menu, with the real component table,
// physics and interface: the budget a phone has is about 16 ms per frame, most of it for drawing.
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "app/component_table.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"

using namespace jp;

static void RunScene(benchmark::State& state, const char* scene) {
  Debug::SetEcho(false);
  RegisterAllComponentTypes();
  Storage::OpenInMemory();
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  for (const char* booth : {"dardos", "boxeo", "skeeball", "disparo", "tarros", "portero", "camellos", "topos"})
    SecurePrefs::SetInt(std::string("tuto_") + booth, 1);  // no tutorial: the booth plays
  Services::UseScripted();
  static_cast<ScriptedAppInfo&>(Services::App()).SetAssetsDir(std::string(JP_SOURCE_ROOT) + "/assets");
  {
    Engine engine;
    SceneLoader loader(JP_SOURCE_ROOT);
    std::string err;
    if (!loader.LoadBuildTable(err)) state.SkipWithError(err.c_str());
    loader.Install(engine);
    InstallModules(engine, RunOptions{.headless = true});
    if (!engine.LoadSceneNow(SceneManager::BuildIndexOf(scene), err)) state.SkipWithError(err.c_str());
    for (int i = 0; i < 600; ++i) engine.Frame(1.0 / 60);  // ten seconds: past the start-up, a pile at rest
    for (auto _ : state) engine.Frame(1.0 / 60);
    // Bodies the world moves at the end, and how many of them are awake.
    int awake = 0;
    for (const Rigidbody* rb : Physics::SimulatedBodies()) awake += rb->IsSleeping() ? 0 : 1;
    state.counters["bodies"] = double(Physics::SimulatedBodies().size());
    state.counters["awake"] = awake;
  }
  Services::Shutdown();
  Storage::Close();
}

// JP_BENCH_FRAMES=N times N frames instead (a longer run to profile; past 2000 a booth may have ended).
static int Frames() {
  const char* n = std::getenv("JP_BENCH_FRAMES");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 2000;
}

// Every scene of the build table; 2000 frames (33 s) stay inside one game (the shortest lasts 45 s).
#define JP_SCENE_BENCH(name)                                                \
  static void BM_##name(benchmark::State& s) { RunScene(s, #name); }        \
  BENCHMARK(BM_##name)->Unit(benchmark::kMicrosecond)->Iterations(Frames())
JP_SCENE_BENCH(Jollyport);
JP_SCENE_BENCH(Dardos);
JP_SCENE_BENCH(Boxing);
JP_SCENE_BENCH(Skeeball);
JP_SCENE_BENCH(Disparos);
JP_SCENE_BENCH(Tarros);
JP_SCENE_BENCH(Portero);
JP_SCENE_BENCH(camelRace01);
JP_SCENE_BENCH(WachAMole);
JP_SCENE_BENCH(Gancho);
