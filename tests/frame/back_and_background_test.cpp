// The back key and the program's going to the background, through the engine's own input, on the real
// scenes: the booth and its panels, the end-of-game screen, the home menu and the claw machine.
#include <gtest/gtest.h>

#include "../common/headless_game.h"

#include "audio/audio_manager.h"
#include "booths/aiming/whack_a_mole.h"
#include "claw/claw_machine.h"
#include "frame/game_manager.h"
#include "frame/home_menu.h"
#include "platform/anim/animator.h"
#include "platform/core/application.h"
#include "platform/core/input.h"
#include "platform/core/run_options.h"
#include "platform/core/time.h"
#include "platform/input/scripted_input.h"
#include "platform/sound/audio_source.h"
#include "platform/storage/prefs.h"
#include "platform/ui/install.h"
#include "platform/ui/widgets.h"
#include "platform/services/scripted_ads.h"

#include <functional>

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

// The keyboard: Escape goes down on the next frame and up on the one after, as a key press does.
class Keyboard : public Module {
public:
  bool escapeNext = false;
  int holdFrames = 1;  // frames Escape stays down
  void PollInput() override {
    if (held_ > 0 && --held_ == 0) Input::SetKey(Key::Escape, false);
    if (escapeNext) {
      Input::SetKey(Key::Escape, true);
      held_ = holdFrames;
      escapeNext = false;
    }
  }

private:
  int held_ = 0;
};

class BackAndBackground : public ::testing::Test {
protected:
  void SetUp() override {
    jp::test::StartHeadlessServices();
    Application::Reset();
    ResetQuit();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    jp::test::InstallHeadlessBackends(engine, loader);
    keyboard = engine.AddModule(std::make_unique<Keyboard>());
  }
  void TearDown() override {
    Ctrl_JuegoTopos::Instance = nullptr;
    Ctrl_JuegoGancho::Instance = nullptr;
    Ctrl_Menu::Instance = nullptr;
    AudioManager::Instance = nullptr;
    Application::Reset();
    ResetQuit();
    jp::test::StopHeadlessServices();
  }
  void Enter(const char* scene) {
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(scene), err)) << err;
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
  // Escape pressed and let go, then a few frames for what it started.
  void Escape(int framesAfter = 2) {
    keyboard->escapeNext = true;
    Frames(framesAfter);
  }
  void Background(bool paused) {
    Application::SetPaused(paused);
    Frames(1);
  }
  bool Active(const char* path) {
    GameObject* o = engine.FindPath(path);
    return o && o->activeInHierarchy();
  }
  void Click(const char* path) { engine.FindPath(path)->GetComponent<Button>()->Click(); }
  std::string Scene() { return SceneManager::GetActiveScene().name; }
  Ctrl_JuegoTopos* moles() { return Ctrl_JuegoTopos::Instance.get(); }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  Keyboard* keyboard = nullptr;
};
}  // namespace

TEST_F(BackAndBackground, InABoothBackClosesTheTutorialThenOpensAndClosesThePausePanel) {
  Enter("WachAMole");  // first entry: the tutorial
  ASSERT_TRUE(Active("Hud/Tutorial"));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Escape();
  EXPECT_EQ(Time::timeScale(), 1.0f);  // as OK does
  EXPECT_FALSE(Active("Hud/Pause"));   // the booth did not pause under the closing tutorial
  Seconds(0.6);
  EXPECT_FALSE(Active("Hud/Tutorial"));

  Escape();
  EXPECT_TRUE(Active("Hud/Pause"));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  ASSERT_NE(jp::test::BackgroundLoop(), nullptr);
  EXPECT_FALSE(jp::test::BackgroundLoop()->isPlaying());
  Escape();
  EXPECT_FALSE(Active("Hud/Pause"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(jp::test::BackgroundLoop()->isPlaying());
  // Holding Escape down is one press, not one a frame.
  keyboard->holdFrames = 20;
  Escape(30);
  keyboard->holdFrames = 1;
  EXPECT_TRUE(Active("Hud/Pause"));
  Escape();
  EXPECT_FALSE(Active("Hud/Pause"));
}

TEST_F(BackAndBackground, GoingToTheBackgroundPausesTheBoothAndItsClockStandsStillUntilContinue) {
  SecurePrefs::SetInt("tuto_topos", 1);
  Enter("WachAMole");
  Seconds(1);
  float clock = moles()->fTiempoAct;
  float scaled = Time::time();
  Background(true);
  EXPECT_TRUE(Active("Hud/Pause"));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Seconds(5);  // minimised
  EXPECT_EQ(moles()->fTiempoAct, clock);
  EXPECT_EQ(Time::time(), scaled);
  // Back in front: the pause panel waits for the player.
  Background(false);
  Seconds(1);
  EXPECT_TRUE(Active("Hud/Pause"));
  EXPECT_EQ(moles()->fTiempoAct, clock);
  Click("Hud/Pause/Continue");
  Seconds(1);
  EXPECT_LT(moles()->fTiempoAct, clock);

  // Under the tutorial time already stands still: no pause panel opens over it.
  moles()->MostrarTutorial();
  Frames(2);
  Background(true);
  EXPECT_FALSE(Active("Hud/Pause"));
  Background(false);
  EXPECT_TRUE(Active("Hud/Tutorial"));
}

TEST_F(BackAndBackground, OnTheEndScreenTheBackgroundChangesNothingAndBackGoesHome) {
  SecurePrefs::SetInt("tuto_topos", 1);
  Enter("WachAMole");
  moles()->Terminar();
  Seconds(3);
  ASSERT_TRUE(Active("Hud/EndScreen"));
  Background(true);
  EXPECT_FALSE(Active("Hud/Pause"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Background(false);
  if (Active("Hud/EndScreen/Rate")) {  // the rating invitation first: back is "not now"
    Escape();
    Seconds(1);
    EXPECT_FALSE(Active("Hud/EndScreen/Rate"));
  }
  Escape();
  EXPECT_EQ(Scene(), "Jollyport");
}

TEST_F(BackAndBackground, AtHomeBackLeavesTheBoothListThenAsksBeforeLeaving) {
  Enter("Jollyport");
  ASSERT_NE(Ctrl_Menu::Instance.get(), nullptr);
  Ctrl_Menu::Instance->hudMenu->GetComponent<Animator>()->SetTrigger("juegos");
  Seconds(1);
  ASSERT_TRUE(Active("Menu/Booths"));
  Escape();
  Seconds(1);
  EXPECT_FALSE(Active("Menu/Booths"));
  EXPECT_TRUE(Active("Menu/Play"));
  EXPECT_FALSE(Active("Menu/Quit/Panel"));

  Escape();
  EXPECT_TRUE(Active("Menu/Quit/Panel"));
  Escape();  // back on the question is "not now"
  Seconds(0.6);
  EXPECT_FALSE(Active("Menu/Quit/Panel"));
  EXPECT_FALSE(QuitRequested());
  Escape();
  Click("Menu/Quit/Panel/Leave");
  EXPECT_TRUE(QuitRequested());
}

TEST_F(BackAndBackground, AtHomeBackClosesTheSettingsPanelAndNothingElse) {
  Enter("Jollyport");
  Click("Menu/SettingsButton");
  Seconds(1);
  ASSERT_TRUE(Active("Menu/Settings"));
  Escape();
  Seconds(1);
  EXPECT_FALSE(Active("Menu/Settings"));
  EXPECT_FALSE(Active("Menu/Quit/Panel"));  // the panel took the press, not the menu behind it
  EXPECT_TRUE(Active("Menu/Play"));
}

TEST_F(BackAndBackground, AtHomeBackClosesTheOutOfLivesPanelFirst) {
  SecurePrefs::SetInt("numVidas", 0);
  SecurePrefs::SetInt("tUltimaRecarga", int(std::chrono::duration_cast<std::chrono::seconds>(
                                               Services::App().UtcNow().time_since_epoch()).count()));
  Enter("Jollyport");
  Ctrl_Menu::Instance->hudMenu->GetComponent<Animator>()->SetTrigger("juegos");
  Seconds(1);
  Ctrl_Menu::Instance->IniciarJuego(GameManager::topos);
  ASSERT_TRUE(Active("Menu/NoLives"));
  Escape();
  Seconds(0.8);
  EXPECT_FALSE(Active("Menu/NoLives"));
  EXPECT_TRUE(Active("Menu/Booths"));  // only the panel closed
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", -1), 0);
}

TEST_F(BackAndBackground, InTheClawSceneBackGoesFromTheMachineToTheLobbyAndFromTheLobbyHome) {
  GameManager* gm = nullptr;
  Enter("Gancho");
  gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  gm->AddTickets(10 - gm->ObtNumTickets());
  ASSERT_TRUE(Active("Hud/Lobby"));

  // The prize shelf is above the lobby: back closes it alone.
  Click("Hud/Lobby/VerPremios");
  Frames(2);
  ASSERT_TRUE(Active("Hud/Lobby/Premios"));
  Escape();
  Seconds(0.6);
  EXPECT_FALSE(Active("Hud/Lobby/Premios"));
  EXPECT_TRUE(Active("Hud/Lobby"));

  // Paid and steering: back gives the try back and the lobby comes again.
  Click("Hud/Lobby/Jugar");
  EXPECT_EQ(gm->ObtNumTickets(), 5);
  Seconds(1);
  ASSERT_FALSE(Active("Hud/Lobby"));
  ASSERT_TRUE(Ctrl_JuegoGancho::Instance->moviendo);
  Escape();
  EXPECT_EQ(gm->ObtNumTickets(), 10);
  EXPECT_EQ(Scene(), "Gancho");
  EXPECT_TRUE(Active("Hud/Lobby"));

  Escape();
  Seconds(0.3);  // the lobby slides away and the home scene follows
  EXPECT_EQ(Scene(), "Jollyport");
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), 10);
}

TEST_F(BackAndBackground, ASessionScriptPressesBackAndSendsTheProgramToTheBackground) {
  SecurePrefs::SetInt("tuto_topos", 1);
  std::vector<ScriptEvent> events;
  std::string err;
  ASSERT_TRUE(ParseScript(nlohmann::json::parse(R"([{"at": 1, "paused": true}, {"at": 2, "paused": false},
                                                    {"at": 3, "back": true}, {"at": 4, "back": true}])"),
                          events, err))
      << err;
  engine.AddModule(std::make_unique<ScriptedInput>(std::move(events)));
  Enter("WachAMole");
  Seconds(1.5);
  EXPECT_TRUE(Application::isPaused());
  EXPECT_TRUE(Active("Hud/Pause"));
  Seconds(1);
  EXPECT_FALSE(Application::isPaused());
  EXPECT_TRUE(Active("Hud/Pause"));
  Seconds(1);
  EXPECT_FALSE(Active("Hud/Pause"));  // back: continue
  Seconds(1);
  EXPECT_TRUE(Active("Hud/Pause"));  // back again: pause

  for (const char* bad : {R"([{"at": 1, "paused": 1}])", R"([{"at": 1, "back": false}])"}) {
    EXPECT_FALSE(ParseScript(nlohmann::json::parse(bad), events, err)) << bad;
    EXPECT_NE(err.find("script event 0"), std::string::npos) << err;
  }
}

// The bonus-video countdown opens before the next scene loads, so that scene's own panels come after
// it; back still answers the countdown (its "no"), and the home under it hears nothing.
TEST_F(BackAndBackground, BackDuringTheBonusVideoCountdownDeclinesItAndNothingBeneathHearsIt) {
  Enter("WachAMole");
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  gm->tFrecuenciaIntersticial = -1;  // the break is due now
  gm->MostrarIntersticial();
  Enter("Jollyport");
  ASSERT_TRUE(Active("Services/Popups/IntersRewarded"));
  ASSERT_TRUE(gm->esperarRewardedIntersticial);
  Animator* menu = Ctrl_Menu::Instance->hudMenu->GetComponent<Animator>();
  const std::string state = menu->currentState();
  Escape();
  EXPECT_FALSE(gm->esperarRewardedIntersticial) << "back is the countdown's no";
  Seconds(4.6);
  EXPECT_FALSE(Active("Services/Popups/IntersRewarded"));
  EXPECT_TRUE(static_cast<ScriptedAds&>(Services::Ads()).Shown().empty()) << "the video did not play";
  EXPECT_EQ(menu->currentState(), state);
  EXPECT_FALSE(Active("Menu/Quit/Panel"));
}

// Each panel of the home screen, opened over it: back closes that panel alone, and while it shows its
// dimmer takes every press meant for a control beneath it (the settings gear included).
TEST_F(BackAndBackground, AtHomeEachPanelsDimmerCoversEveryControlBeneathAndBackClosesOnlyIt) {
  struct Case {
    const char* panel;
    std::function<void(GameManager&)> open;
  } cases[] = {
      {"Menu/NoLives", [](GameManager&) { Ctrl_Menu::Instance->goSinVidas->SetActive(true); }},
      {"Menu/Settings", [](GameManager&) { Ctrl_Menu::Instance->ClickSettings(); }},
      {"Services/Popups/NoTickets", [](GameManager& gm) { gm.MostrarSinTickets(true); }},
      {"Services/Popups/IntersRewardedPremio", [](GameManager& gm) { gm.RewardedInterstitialAdCompletedHandler("", ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    Enter("Jollyport");
    GameManager* gm = GameManager::Instance.get();
    c.open(*gm);
    Seconds(1);
    ASSERT_TRUE(Active(c.panel));
    GameObject* panel = engine.FindPath(c.panel);
    std::vector<std::string> covered;
    for (Button* b : engine.ActiveComponents<Button>()) {
      bool inside = false;
      for (GameObject* o = b->gameObject(); o; o = o->parent()) inside = inside || o == panel;
      auto at = InterfaceScreenPointOf(b->gameObject());
      if (inside || !at) continue;
      Graphic* hit = RaycastInterface(*at);
      bool hitInside = false;
      for (GameObject* o = hit ? hit->gameObject() : nullptr; o; o = o->parent()) hitInside = hitInside || o == panel;
      EXPECT_TRUE(hitInside) << b->gameObject()->Path() << " can be pressed through the panel";
      covered.push_back(b->gameObject()->Path());
    }
    EXPECT_NE(std::find(covered.begin(), covered.end(), "Menu/SettingsButton"), covered.end());
    const std::string state = Ctrl_Menu::Instance->hudMenu->GetComponent<Animator>()->currentState();
    Escape();
    Seconds(1);
    EXPECT_FALSE(Active(c.panel));
    EXPECT_FALSE(Active("Menu/Quit/Panel"));
    EXPECT_EQ(Ctrl_Menu::Instance->hudMenu->GetComponent<Animator>()->currentState(), state);
  }
}

// Panels stacked on the end-of-game screen: back closes the top one only, then the next, then leaves.
TEST_F(BackAndBackground, OnTheEndScreenBackClosesTheStackedPanelsOneAtATime) {
  SecurePrefs::SetInt("tuto_topos", 1);
  Enter("WachAMole");
  moles()->Terminar();
  Seconds(1);
  ASSERT_TRUE(Active("Hud/EndScreen/Rate"));  // the first game ever invites a rating
  engine.FindPath("Hud/EndScreen/NoLives")->SetActive(true);  // the out-of-lives panel above it
  Seconds(1);
  Escape();
  Seconds(1);
  EXPECT_FALSE(Active("Hud/EndScreen/NoLives"));
  EXPECT_TRUE(Active("Hud/EndScreen/Rate"));
  Escape();
  Seconds(1);
  EXPECT_FALSE(Active("Hud/EndScreen/Rate"));
  EXPECT_TRUE(Active("Hud/EndScreen"));
  EXPECT_EQ(Scene(), "WachAMole");
  Escape();
  EXPECT_EQ(Scene(), "Jollyport");
}
