/*
 * Drives the home menu through the real engine with headless services, from the splash to the
 * booths and back. A test seeds the saved values, enters a scene, clicks a button or taps a screen
 * point, then steps frames and reads labels, active flags, sources and saved values. The seeding
 * comes first because the menu reads its state when it starts, and frames must follow a press
 * because the scene change happens in the next frame. The two runs at MenuRun go through the
 * command line instead and check the report it returns.
 */
#include "frame/home_menu.h"

#include <gtest/gtest.h>

#include "../common/headless_game.h"
#include "../common/fingers.h"
#include "../common/scratch_dir.h"

#include <algorithm>
#include <chrono>

#include "app/app.h"
#include "app/component_table.h"
#include "audio/audio_manager.h"
#include "frame/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"
#include "platform/sound/audio_source.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/install.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
// Frame counts below are times at this step: 30 frames are 0.5 s, 180 are 3 s.
constexpr double kFrame = 1.0 / 60;
// Both playable booths load this one scene, so BoothMarker shows that it loaded and the active
// scene's name tells which booth was entered.
const char* kStandIn = "../tests/frame/fixture/menu_booth.scene.json";

class Menu : public ::testing::Test {
protected:
  // Services start before the backends are installed. A booth with an empty path in the table
  // stays known by name but cannot be pressed.
  void SetUp() override {
    jp::test::StartHeadlessServices();
    // Whack-a-mole and the claw machine are played by a stand-in; the other booths have not shipped.
    SceneManager::SetBuildTable({{"Splash", "splash.scene.json"}, {"Jollyport", "jollyport.scene.json"},
                                 {"Dardos", ""}, {"Boxing", ""}, {"Skeeball", ""}, {"Disparos", ""}, {"Tarros", ""},
                                 {"Portero", ""}, {"camelRace01", ""}, {"WachAMole", kStandIn}, {"Gancho", kStandIn}});
    jp::test::InstallHeadlessBackends(engine, loader);
  }
  // These instances are static and would outlive this test's engine, so they are cleared before
  // the next test builds its own.
  void TearDown() override {
    Ctrl_Menu::Instance = nullptr;
    AudioManager::Instance = nullptr;
    jp::test::StopHeadlessServices();
  }
  // Loads at once and runs no frame, so a test can still set flags before the menu starts. A
  // failed ASSERT here leaves only this helper, not the calling test.
  void Enter(const char* scene) {
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(scene), err)) << err;
  }
  // Enters the home scene and runs its first frame (the menu starts).
  void Home() {
    Enter("Jollyport");
    Frames(1);
    ASSERT_NE(menu(), nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  GameObject* Find(const char* path) { return engine.FindPath(path); }
  // A missing path reads as inactive. The helpers below dereference the object and need the path
  // to exist.
  bool Active(const char* path) { return Find(path) && Find(path)->activeInHierarchy(); }
  Button* button(const char* path) { return Find(path)->GetComponent<Button>(); }
  std::string Text(const char* path) { return Find(path)->GetComponent<Label>()->text; }
  Ctrl_Menu* menu() { return Ctrl_Menu::Instance.get(); }
  AudioSource* song() { return menu()->asCancion.get(); }
  // The -1 default tells a value that was never saved from zero lives.
  int Lives() { return SecurePrefs::GetInt("numVidas", -1); }
  // Whole seconds from the service clock, the unit in which tUltimaRecarga is saved.
  static long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(Services::App().UtcNow().time_since_epoch()).count();
  }
  // The cast holds only while the headless services have a ScriptedAds installed.
  static ScriptedAds& ads() { return static_cast<ScriptedAds&>(Services::Ads()); }
  // Whether one of the menu's barker greetings is playing as an effect.
  bool Greeting() {
    // Goes by the clip an effect source holds, compared with the menu's list; empty slots are
    // skipped.
    for (auto& s : AudioManager::Instance->EffectSources()) {
      if (!s) continue;
      auto& l = menu()->lAudios_barraquero;
      if (std::find(l.begin(), l.end(), s->clip) != l.end()) return true;
    }
    return false;
  }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
};
}  // namespace

TEST_F(Menu, TheSplashSoundFollowsTheLaunchFlagsAndTheSplashLeadsHome) {
  // SoundAndMusic counts only once Launched is 1, and absent then means off: {1, -1} is silent,
  // while {0, 0} still plays.
  struct Case {
    int launched, soundAndMusic, soundSwitch;  // -1: absent
    bool plays;
  } cases[] = {{-1, -1, -1, true}, {1, -1, -1, false}, {1, 0, -1, false}, {1, 1, -1, true}, {0, 0, -1, true},
               // The player's sound switch, off: silent from the first frame, whatever the launch flags say.
               {-1, -1, 0, false}, {1, 1, 0, false}, {-1, -1, 1, true}};
  for (auto& c : cases) {
    // Saved values carry over from one case to the next, so each case starts by removing all three
    // keys.
    Prefs::DeleteKey("Launched");
    Prefs::DeleteKey("SoundAndMusic");
    Prefs::DeleteKey(std::string(AudioManager::kSwitchKey));
    if (c.launched >= 0) Prefs::SetInt("Launched", c.launched);
    if (c.soundAndMusic >= 0) Prefs::SetInt("SoundAndMusic", c.soundAndMusic);
    if (c.soundSwitch >= 0) Prefs::SetInt(std::string(AudioManager::kSwitchKey), c.soundSwitch);
    AudioManager::Instance = nullptr;  // a fresh start reads the switch
    Enter("Splash");
    // Half a second, well before the splash ends, so the scene must still be Splash.
    Frames(30);
    auto* as = Find("Splash")->GetComponent<AudioSource>();
    ASSERT_NE(as, nullptr);
    EXPECT_EQ(as->isPlaying(), c.plays) << c.launched << " " << c.soundAndMusic << " " << c.soundSwitch;
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Splash");
  }
  // With the last case's 30 frames this makes 180, or 3 s, past the 2.6 s.
  Frames(150);  // the splash animation ends at 2.6 s and names the next scene
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport");
  EXPECT_NE(menu(), nullptr);
  EXPECT_TRUE(Active("Menu/Play"));
}

TEST_F(Menu, ABoothTakesALifeStartsTheClockStopsTheSongAndLoadsItsScene) {
  Home();
  ASSERT_NE(song(), nullptr);
  EXPECT_TRUE(song()->isPlaying());
  EXPECT_TRUE(song()->loop);
  EXPECT_EQ(Text("Menu/Lives/Full/Count"), "10");
  // Only booths whose scene is in the build table can be pressed.
  Frames(1);
  // Sets the animator trigger directly rather than pressing Play, then allows half a second for
  // the booth list to open.
  menu()->hudMenu->GetComponent<Animator>()->SetTrigger("juegos");
  Frames(30);
  EXPECT_TRUE(button("Menu/Booths/topos")->IsInteractable());
  EXPECT_FALSE(button("Menu/Booths/dardos")->IsInteractable());
  EXPECT_TRUE(button("Menu/Claw")->IsInteractable());

  // Taken before the press and read before the next frame, because the scene change takes the menu
  // and its sources away.
  AudioSource* music = song();
  button("Menu/Booths/topos")->Click();
  EXPECT_EQ(Lives(), 9);
  // Going from 10 lives to 9 starts the recharge clock at the current second.
  EXPECT_EQ(SecurePrefs::GetInt("tUltimaRecarga", -1), Now());
  EXPECT_FALSE(music->isPlaying());
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "WachAMole");
  EXPECT_NE(Find("BoothMarker"), nullptr);
}

TEST_F(Menu, WithNoLivesTheOutOfLivesPanelOpensAndWatchingRefillsAndClosesIt) {
  SecurePrefs::SetInt("numVidas", 0);
  // Stamped now so that no life is already due when the menu starts.
  SecurePrefs::SetInt("tUltimaRecarga", int(Now()));
  Home();
  EXPECT_TRUE(Active("Menu/Lives/Empty"));
  EXPECT_FALSE(Active("Menu/Lives/Full"));

  button("Menu/Booths/topos")->Click();
  EXPECT_TRUE(Active("Menu/NoLives"));
  EXPECT_EQ(Lives(), 0);
  // A scene load would take effect in this frame, so staying in Jollyport shows that none was
  // requested.
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport");
  EXPECT_TRUE(song()->isPlaying());

  // With no rewarded advert ready, Watch still refills to 10, and the list of shown adverts stays
  // empty.
  ads().SetReady(AdKind::Rewarded, false);
  Frames(20);
  button("Menu/NoLives/Watch")->Click();
  EXPECT_EQ(Lives(), 10);
  Frames(36);  // 0.6 s: still closing
  EXPECT_TRUE(Active("Menu/NoLives"));
  // 44 frames in all, about 0.73 s, so the closing must end between 0.6 s and then.
  Frames(8);
  EXPECT_FALSE(Active("Menu/NoLives"));
  EXPECT_TRUE(ads().Shown().empty());
  // Three seconds take in a periodic refresh, which must not undo the refill.
  Frames(180);
  EXPECT_EQ(Text("Menu/Lives/Full/Count"), "10");
}

TEST_F(Menu, ALifeRechargedWhileTheMenuIsOpenShowsWithinThreeSeconds) {
  SecurePrefs::SetInt("numVidas", 5);
  SecurePrefs::SetInt("tUltimaRecarga", int(Now()));
  Home();
  Frames(30);
  EXPECT_EQ(Text("Menu/Lives/Full/Count"), "5");
  // Moving the stamp back 300 s makes exactly one life due, from 5 to 6.
  SecurePrefs::SetInt("tUltimaRecarga", int(Now() - 300));  // a life is due now
  int frames = 0;
  // The cap of 200 makes a count that never changes fail below instead of looping forever.
  while (Text("Menu/Lives/Full/Count") == "5" && frames < 200) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(Text("Menu/Lives/Full/Count"), "6");
  // Three seconds are 180 frames, with one to spare.
  EXPECT_LE(frames, 181);
}

TEST_F(Menu, HomeFromTheEndScreenOpensTheBoothListSilentlyHomeFromPauseGreetsAfterTwoSeconds) {
  struct Case {
    const char* homeButton;
    bool list;
  } cases[] = {{"Hud/EndScreen/Home", true}, {"Hud/Pause/Home", false}};
  for (auto& c : cases) {
    Home();
    button("Menu/Booths/topos")->Click();
    Frames(2);
    ASSERT_NE(Find("BoothMarker"), nullptr);
    button(c.homeButton)->Click();
    Frames(2);  // the load ends the first frame, the menu starts in the next
    ASSERT_NE(menu(), nullptr) << c.homeButton;
    // The menu uses up the flag when it starts; left set, it would open the list on a later visit
    // too.
    EXPECT_FALSE(GameManager::Instance->InstaJuegos);
    EXPECT_EQ(menu()->hudMenu->GetComponent<Animator>()->currentState(), c.list ? "List" : "Title") << c.homeButton;
    EXPECT_EQ(Active("Menu/Booths"), c.list);
    Frames(112);  // 1.9 s after the menu started
    EXPECT_FALSE(Greeting()) << c.homeButton;
    // The checks at about 1.9 s and 2.1 s bracket the two-second greeting.
    Frames(12);
    EXPECT_EQ(Greeting(), !c.list) << c.homeButton;
    // A further second shows that the list's greeting is absent, not merely late.
    Frames(60);
    EXPECT_EQ(Greeting(), !c.list) << c.homeButton;
  }
}

TEST_F(Menu, TheClawGlowNeedsThePriceAndTheClawButtonGoesAnywayForNoLife) {
  // One below the price and exactly at it. Home is entered anew for each balance so the menu
  // starts with it.
  for (int balance : {4, 5}) {
    SecurePrefs::SetInt("numTickets", balance);
    Home();
    EXPECT_EQ(Text("Menu/Tickets/Count"), std::to_string(balance));
    EXPECT_EQ(Find("Menu/Claw/Glow")->activeSelf(), balance >= 5) << balance;
  }
  AudioSource* music = song();
  button("Menu/Claw")->Click();
  EXPECT_FALSE(music->isPlaying());
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Gancho");
  // Unlike a booth, which would leave 9, the claw takes no life.
  EXPECT_EQ(GameManager::Instance->ObtNumVidas(), 10);
}

TEST_F(Menu, UnderTheAdvertCountdownABoothPressReachesNothing) {
  // The engine owns the finger; this pointer only sets where it taps next. A tap has to get past
  // whatever lies over the booth, which is the point of this test.
  auto* finger = engine.AddModule(std::make_unique<jp::test::TapFinger>());
  Enter("Jollyport");
  // Must be set before the first frame, since the menu reads it on starting.
  GameManager::Instance->InstaJuegos = true;  // open on the booth list
  Frames(60);
  // Measured once the list has settled and reused for every tap, so each one lands where the booth
  // is.
  auto topos = InterfaceScreenPointOf(Find("Menu/Booths/topos"));
  ASSERT_TRUE(topos.has_value());
  engine.scaledTime = 50;
  GameManager::Instance->MostrarIntersticial();
  ASSERT_TRUE(Active("Services/Popups/IntersRewarded"));
  // Three taps a second apart, all during the countdown; neither the scene nor the lives may
  // change.
  for (int i = 0; i < 3; ++i) {
    finger->next = *topos;
    Frames(60);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport");
    EXPECT_EQ(GameManager::Instance->ObtNumVidas(), 10);
  }
  Frames(120);  // the countdown ends, the advert plays, the curtain goes
  EXPECT_FALSE(Active("Services/Popups/IntersRewarded"));
  EXPECT_EQ(ads().Shown().size(), 1u);
  // The reward notice stands on its own curtain until its OK.
  ASSERT_TRUE(Active("Services/Popups/IntersRewardedPremio"));
  finger->next = *topos;
  Frames(3);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport");
  button("Services/Popups/IntersRewardedPremio/Panel/Ok")->Click();
  Frames(32);
  // The same tap now enters the booth, which proves that the earlier ones were blocked and not
  // badly aimed.
  finger->next = *topos;
  Frames(3);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "WachAMole");
  EXPECT_EQ(Lives(), 9);
}

TEST_F(Menu, TheCountdownRunsOnWhileTheGameTimeIsStopped) {
  Home();
  engine.scaledTime = 50;
  Time::SetTimeScale(0);  // a tutorial under it
  GameManager::Instance->MostrarIntersticial();
  // The same five seconds as the 180 and 120 frames in the test above, so the countdown cannot
  // depend on scaled time.
  Frames(300);
  EXPECT_FALSE(Active("Services/Popups/IntersRewarded"));
  EXPECT_EQ(ads().Shown().size(), 1u);
  // The time scale is global and would otherwise stay stopped for later tests.
  Time::SetTimeScale(1);
}

TEST_F(Menu, CountersFollowARewardWithinAFrameAndTheNoticeSaysPlusFive) {
  SecurePrefs::SetInt("numTickets", 2);
  Home();
  EXPECT_EQ(Text("Menu/Tickets/Count"), "2");
  EXPECT_FALSE(Find("Menu/Claw/Glow")->activeSelf());
  ASSERT_TRUE(Services::Ads().Show(AdKind::RewardedInterstitial));
  Frames(1);  // the notice arrives at the start of the frame
  // 2 tickets and the reward of 5 make 7, which also passes the claw's price and lights its glow.
  EXPECT_EQ(SecurePrefs::GetInt("numTickets", -1), 7);
  EXPECT_EQ(Text("Menu/Tickets/Count"), "7");
  EXPECT_TRUE(Find("Menu/Claw/Glow")->activeSelf());
  EXPECT_TRUE(Active("Services/Popups/IntersRewardedPremio"));
  EXPECT_EQ(Text("Services/Popups/IntersRewardedPremio/Panel/Amount"), "+5");
  button("Services/Popups/IntersRewardedPremio/Panel/Ok")->Click();
  Frames(32);
  EXPECT_FALSE(Active("Services/Popups/IntersRewardedPremio"));

  // Lives: a refill by the out-of-lives panel shows at once, not at the next 3-second refresh.
  SecurePrefs::SetInt("numVidas", 0);
  SecurePrefs::SetInt("tUltimaRecarga", int(Now()));
  // The values were saved behind the menu's back, so it takes a refresh, at most 180 frames away,
  // to show them.
  Frames(200);
  ASSERT_TRUE(Active("Menu/Lives/Empty"));
  button("Menu/Booths/topos")->Click();
  ASSERT_TRUE(Active("Menu/NoLives"));
  button("Menu/NoLives/Watch")->Click();
  Frames(1);
  EXPECT_TRUE(Active("Menu/Lives/Full"));
  EXPECT_EQ(Text("Menu/Lives/Full/Count"), "10");
}

TEST_F(Menu, AnIdleMinuteBelowFullLivesWritesNoUnchangedValue) {
  jp::test::ScratchDir dir;
  // Storage is opened on a real directory before the protected values are set up and written.
  Storage::Open(dir.path().string());
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  SecurePrefs::SetInt("numVidas", 5);
  SecurePrefs::SetInt64("tUltimaRecarga", Now());
  Home();
  // Lets the writes made on starting finish before the commit count is taken.
  Frames(60);
  const long long commits = Storage::Current().CommitCount();
  // One minute covers about twenty refreshes, each of which finds the lives unchanged and must
  // commit nothing.
  Frames(60 * 60);
  EXPECT_EQ(Text("Menu/Lives/Full/Count"), "5");
  EXPECT_EQ(Storage::Current().CommitCount(), commits);
}

TEST(MenuRun, AHeadlessRunPassesTheSplashAndThePlayControlOpensTheBoothList) {
  Debug::SetEcho(false);
  Launch L;
  std::string err, printed;
  bool exitNow = false;
  ASSERT_TRUE(ParseCommandLine({"--headless", "--frames", "300", "--seed", "4", "--script",
                                std::string(JP_SOURCE_ROOT) + "/tests/frame/fixture/splash_to_booths.script.json"},
                               L, err, exitNow, printed))
      << err;
  L.options.root = JP_SOURCE_ROOT;
  nlohmann::json r;
  // Run returns 0 on success and fills the report with the final scene, objects and log.
  ASSERT_EQ(jp::Run(L, &r), 0);
  EXPECT_EQ(r["scene"], "Jollyport");
  EXPECT_EQ(r["objects"]["Menu/Booths"]["active"], true);
  EXPECT_EQ(r["objects"]["Menu/Title"]["active"], false);
  EXPECT_EQ(r["objects"]["Menu/Lives/Full/Count"]["text"], "10");
  EXPECT_EQ(r["objects"]["Menu/Booths/topos/Caption"]["text"], "Whack-a-mole");
  for (auto& line : r["log"]) EXPECT_EQ(line.get<std::string>().find("ERROR"), std::string::npos) << line;
}

TEST(MenuRun, AHeadlessRunGoesFromTheSplashIntoWhackAMoleForOneLife) {
  Debug::SetEcho(false);
  Launch L;
  std::string err, printed;
  bool exitNow = false;
  ASSERT_TRUE(ParseCommandLine({"--headless", "--frames", "360", "--seed", "4", "--script",
                                std::string(JP_SOURCE_ROOT) + "/tests/frame/fixture/splash_to_mole.script.json"},
                               L, err, exitNow, printed))
      << err;
  L.options.root = JP_SOURCE_ROOT;
  nlohmann::json r;
  ASSERT_EQ(jp::Run(L, &r), 0);
  EXPECT_EQ(r["scene"], "WachAMole");
  // One life fewer than the full 10, read from the saved values in the report.
  EXPECT_EQ(r["saved"]["protected"]["numVidas"], 9);
}

TEST_F(Menu, AGreyedBoothShakesAndSaysComingSoonWhenPressedAndStartsNothing) {
  auto* finger = engine.AddModule(std::make_unique<jp::test::TapFinger>());
  Enter("Jollyport");
  GameManager::Instance->InstaJuegos = true;  // open on the booth list
  Frames(60);
  GameObject* darts = Find("Menu/Booths/dardos");
  // The button is not interactable, yet a press on it must still give an answer.
  ASSERT_FALSE(button("Menu/Booths/dardos")->interactable);
  std::string name = Text("Menu/Booths/dardos/Caption");
  glm::vec3 rest = darts->transform().localPosition();
  auto at = InterfaceScreenPointOf(darts);
  ASSERT_TRUE(at.has_value());
  finger->next = *at;
  float moved = 0;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    // Keeps the largest offset over the frames, because a shake swings back through its rest
    // position and a single reading could miss it.
    moved = std::max(moved, std::abs(darts->transform().localPosition().x - rest.x));
  }
  EXPECT_GT(moved, 3.0f);
  EXPECT_EQ(Text("Menu/Booths/dardos/Caption"), "Coming soon");
  Frames(90);
  // An exact comparison: the shake must put back the very position it started from, not one close
  // to it.
  EXPECT_EQ(darts->transform().localPosition(), rest);
  EXPECT_EQ(Text("Menu/Booths/dardos/Caption"), name);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport");
  EXPECT_EQ(GameManager::Instance->ObtNumVidas(), 10);
}
