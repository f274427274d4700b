// The cost of one headless frame of a real booth and of the home menu, with the real component table,
// physics and interface: the budget a phone has is about 16 ms per frame, most of it for drawing.
#include <benchmark/benchmark.h>

#include "app/component_table.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"

using namespace jp;

static void RunScene(benchmark::State& state, const char* scene) {
  Debug::SetEcho(false);
  RegisterAllComponentTypes();
  Storage::OpenInMemory();
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  SecurePrefs::SetInt("tuto_topos", 1);  // no tutorial: the booth plays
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
    for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60);  // past the start-up
    for (auto _ : state) engine.Frame(1.0 / 60);
  }
  Services::Shutdown();
  Storage::Close();
}

static void BM_WhackAMoleFrame(benchmark::State& s) { RunScene(s, "WachAMole"); }
static void BM_HomeMenuFrame(benchmark::State& s) { RunScene(s, "Jollyport"); }
// 2000 frames (33 s) stay inside one game, which lasts at least 45 s.
BENCHMARK(BM_WhackAMoleFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_HomeMenuFrame)->Unit(benchmark::kMicrosecond);
