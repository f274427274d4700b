#pragma once
// A fixture for play tests that enter real scenes headless and find the booth's pieces by type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_game.h"

namespace jp::test {

class BoothScene : public ::testing::Test {
public:  // case tables reach the booth through the fixture
  void SetUp() override {
    StartHeadlessServices();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    InstallHeadlessBackends(engine, loader);
  }
  void TearDown() override { StopHeadlessServices(); }
  // Loads a scene of the build table with the booth's tutorial already seen (booth: its saved name, or
  // null), then runs `frames` frames.
  void Enter(const char* scene, const char* booth, int frames = 2) {
    if (booth) SecurePrefs::SetInt(std::string("tuto_") + booth, 1);
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(scene), err)) << err;
    Frames(frames);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  // Every active component of a type, in the order of the scene.
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> out;
    for (auto& r : engine.roots())
      for (T* t : r->GetComponentsInChildren<T>()) out.push_back(t);
    return out;
  }
  // The first active component of a type, or null.
  template <class T>
  T* Find() {
    auto all = All<T>();
    return all.empty() ? nullptr : all.front();
  }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
};

}  // namespace jp::test
