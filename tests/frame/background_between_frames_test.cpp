// A background notice heard between frames, as a browser gives it: a hidden page runs no frames, so
// the booth has to pause from the notice itself, before any frame comes.
#include <gtest/gtest.h>

#include "../common/headless_game.h"

#include "audio/audio_manager.h"
#include "booths/aiming/whack_a_mole.h"
#include "platform/core/application.h"
#include "platform/core/time.h"
#include "platform/sound/audio_source.h"
#include "platform/storage/prefs.h"

using namespace jp;

namespace {

class BackgroundBetweenFrames : public ::testing::Test {
protected:
  void SetUp() override {
    jp::test::StartHeadlessServices();
    Application::Reset();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    jp::test::InstallHeadlessBackends(engine, loader);
    SecurePrefs::SetInt("tuto_topos", 1);
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf("WachAMole"), err)) << err;
    Frames(60);
  }
  void TearDown() override {
    Ctrl_JuegoTopos::Instance = nullptr;
    AudioManager::Instance = nullptr;
    Application::Reset();
    jp::test::StopHeadlessServices();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  bool Active(const char* path) {
    GameObject* o = engine.FindPath(path);
    return o && o->activeInHierarchy();
  }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
};

}  // namespace

TEST_F(BackgroundBetweenFrames, TheBoothPausesAtTheNoticeAndStaysPausedWhenTheFramesComeBack) {
  ASSERT_FALSE(Active("Hud/Pause"));
  ASSERT_TRUE(jp::test::BackgroundLoop() && jp::test::BackgroundLoop()->isPlaying());
  const float clock = Ctrl_JuegoTopos::Instance->fTiempoAct;
  Application::SetPaused(true);
  engine.AnnounceApplicationPauseNow();
  EXPECT_TRUE(Active("Hud/Pause")) << "paused before any frame runs";
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(jp::test::BackgroundLoop()->isPlaying());
  // Shown again: the first frames find the booth waiting on its pause panel.
  Application::SetPaused(false);
  engine.AnnounceApplicationPauseNow();
  Frames(30);
  EXPECT_TRUE(Active("Hud/Pause"));
  EXPECT_EQ(Ctrl_JuegoTopos::Instance->fTiempoAct, clock);
}
