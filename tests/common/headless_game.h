#pragma once
// What a headless run of the program has before its first scene, for tests that load real scenes.
#include <string>

#include "app/component_table.h"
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

// The scene loader and the headless backends (input, physics, interface, sound, services pump).
inline void InstallHeadlessBackends(Engine& engine, SceneLoader& loader) {
  loader.Install(engine);
  RunOptions options;
  options.headless = true;
  InstallModules(engine, options);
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
