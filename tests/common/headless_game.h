#pragma once
// What a headless run of the program has before its first scene, for tests that load real scenes.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/component_table.h"
#include "app/replay_file.h"
#include "audio/audio_manager.h"
#include "platform/core/random.h"
#include "platform/input/session_recorder.h"
#include "frame/game_manager.h"
#include "platform/core/debug.h"
#include "platform/core/motion.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"

namespace jp::test {

// Every component type, saved settings in memory (the protected store opened with the build's pass
// phrase unless initProtected is false), and scripted services that read the shipped assets.
inline void StartHeadlessServices(bool initProtected = true) {
  Debug::SetEcho(false);
  Debug::Clear();
  RegisterAllComponentTypes();
  Storage::OpenInMemory();
  if (initProtected) SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  Services::UseScripted();
  static_cast<ScriptedAppInfo&>(Services::App()).SetAssetsDir(std::string(JP_SOURCE_ROOT) + "/assets");
}

// Writes the session of a play test that failed as a replay file in the test's working folder, to watch
// with `jollyport --replay FILE`. The start is taken at the session's first frame (seed, scene, saved
// values), so what a test did to its objects by hand before or between frames is not in it.
class FailureReplays : public ::testing::EmptyTestEventListener {
public:
  static void Watch() {
    static bool added = false;
    if (added) return;
    added = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureReplays);
  }
  void OnTestStart(const ::testing::TestInfo&) override { SessionRecorder::TakeLastFinished(); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    auto recording = SessionRecorder::TakeLastFinished();
    if (!info.result()->Failed() || !recording || recording->steps.empty()) return;
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests
    const std::string file = std::filesystem::absolute("failed-" + name + ".replay.json").string();
    std::string error;
    if (WriteReplay(file, MakeReplay(*recording), error))
      std::printf("The session of this test is in %s (watch it: jollyport --replay %s)\n", file.c_str(), file.c_str());
    else
      std::printf("%s\n", error.c_str());
  }
};

// The scene loader and the headless backends (input, physics, interface, sound, services pump), and a
// recorder of the session for FailureReplays.
inline void InstallHeadlessBackends(Engine& engine, SceneLoader& loader) {
  loader.Install(engine);
  RunOptions options;
  options.headless = true;
  InstallModules(engine, options);
  FailureReplays::Watch();
  auto recorder = std::make_unique<SessionRecorder>();
  recorder->SetStartAtFirstFrame([] {
    const SceneInfo& scene = Engine::Get().activeScene();
    return ReplayStart(Random::LastSeed(), scene.IsValid() ? scene.name : scene.name + ".scene.json", false);
  });
  engine.AddModule(std::move(recorder));
}

// The source the audio manager plays clip on, as a player hears it (null when none holds the clip).
inline AudioSource* SourceOfClip(const std::shared_ptr<AudioClip>& clip) {
  AudioManager* am = AudioManager::Instance.get();
  if (!am || !clip) return nullptr;
  for (AudioSource* s : am->gameObject()->GetComponents<AudioSource>())
    if (s->clip == clip) return s;
  return nullptr;
}

// A headless run's options (the source tree as its root) set for the program and its modules installed:
// what a test needs before it loads a real scene with engine.LoadSceneEntry.
inline void InstallHeadlessProgram(Engine& engine, SceneLoader& loader) {
  RunOptions options;
  options.headless = true;
  options.root = JP_SOURCE_ROOT;
  SetOptions(options);
  loader.Install(engine);
  InstallModules(engine, options);
}

// The booth's looping background sound (the audio manager's background clip).
inline AudioSource* BackgroundLoop() {
  return AudioManager::Instance ? SourceOfClip(AudioManager::Instance->audioRuidoFondo) : nullptr;
}

// Undoes what the run left behind for the next test: the manager, the time scale, services, settings.
inline void StopHeadlessServices() {
  GameManager::Instance = nullptr;
  Time::SetTimeScale(1);
  Motion::SetReduced(false);
  Services::Shutdown();
  Storage::Close();
}

}  // namespace jp::test
