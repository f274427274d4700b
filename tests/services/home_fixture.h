#pragma once
// The real home scene, headless, with a finger that taps objects through the engine's press routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../common/fingers.h"
#include "../common/headless_game.h"
#include "audio/audio_manager.h"
#include "frame/home_menu.h"
#include "platform/ui/widgets.h"
#include "services/firebase_manager.h"
#include "services/web_addresses.h"

namespace jp::test {

class HomeScene : public ::testing::Test {
protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    StartHeadlessServices();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    InstallHeadlessBackends(engine, loader);
    app().SetAllowedAddresses(web_addresses::Openable());
    finger = engine.AddModule(std::make_unique<TapFinger>());
  }
  void TearDown() override {
    Ctrl_Menu::Instance = nullptr;
    AudioManager::Instance = nullptr;
    FirebaseManager::Instance = nullptr;
    StopHeadlessServices();
  }
  // Loads the home scene and runs its first frames (the menu and the analytics front start).
  void Home() {
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf("Jollyport"), err)) << err;
    Frames(3);
    ASSERT_NE(Ctrl_Menu::Instance.get(), nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  GameObject* Find(const std::string& path) {
    GameObject* o = engine.FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool Active(const std::string& path) { return Find(path) && Find(path)->activeInHierarchy(); }
  std::string Text(const std::string& path) { return Find(path)->GetComponent<Label>()->text; }
  // A real tap on the centre of an object as the player sees it: pressed, released next frame.
  void Tap(const std::string& path) {
    GameObject* o = Find(path);
    ASSERT_NE(o, nullptr);
    std::optional<glm::vec2> p;
    for (auto& m : engine.modules())
      if (!p) p = m->ScreenPointOf(o);
    ASSERT_TRUE(p.has_value()) << path;
    TapAt(*p);
  }
  // A real tap at a screen point (pixels, origin bottom-left).
  void TapAt(glm::vec2 p) {
    finger->next = p;
    Frames(2);
  }
  static ScriptedAppInfo& app() { return static_cast<ScriptedAppInfo&>(Services::App()); }
  static ScriptedAnalytics& analytics() { return static_cast<ScriptedAnalytics&>(Services::Analytics()); }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  TapFinger* finger = nullptr;
};

}  // namespace jp::test
