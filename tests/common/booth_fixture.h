#pragma once
// What every booth's play tests share: a headless run with the shipped build table, the booth's scene
// entered through the booth table (its tutorial seen or not), frames of 1/60 s.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frame/booth_table.h"
#include "headless_game.h"
#include "platform/core/random.h"
#include "platform/storage/prefs.h"

namespace jp::test {

class BoothFixture : public ::testing::Test {
protected:
  static constexpr double kFrameSeconds = 1.0 / 60;

  // Services, settings in memory and the headless backends; the game's one generator from seed. A
  // booth's fixture adds its finger after this.
  void StartBooth(uint32_t seed) {
    StartHeadlessServices();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    InstallHeadlessBackends(engine, loader);
    Random::InitState(seed);
  }
  void TearDown() override { StopHeadlessServices(); }
  // Loads the booth's scene at once; with tutorialSeen its first-time tutorial is already saved as seen.
  void LoadBooth(GameManager::juego juego, bool tutorialSeen) {
    const Booth* booth = BoothOf(juego);
    ASSERT_NE(booth, nullptr);
    if (tutorialSeen) SecurePrefs::SetInt(std::string("tuto_") + booth->savedName, 1);
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(booth->scene), err)) << err;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrameSeconds);
  }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
};

}  // namespace jp::test
