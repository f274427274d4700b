/*
 * Loads a small booth scene headless and checks what surrounds its play: tutorial, pause, end
 * screen, score pop-ups, adverts and lives. Tests seed the saved values first, call Enter, then
 * step the engine in frames of 1/60 s. Buttons are pressed either by calling their handlers
 * through Press or by real taps from an input module. Results are read from the active state of
 * scene objects, label texts, the time scale and the saved values. The seeds have to come before
 * Enter, because the tutorial opens, or stays shut, as the booth starts.
 */
#include <gtest/gtest.h>

#include "../common/headless_game.h"
#include "../common/fingers.h"

#include "app/component_table.h"
#include "frame/end_screen.h"
#include "frame/game_manager.h"
#include "frame/juego.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/physics.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"
#include "platform/services/scripted_ads.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/install.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"
#include "../common/scratch_dir.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

// A booth that ends by itself after tFin seconds of play with the points the test gives it.
class TestBooth : public Juego {
public:
  // Counted in play seconds. The advert test raises it after Enter so that its round cannot end
  // early.
  float tFin = 2;
  int puntos = 0;
  int tickets = 0;
  // Sums the scaled frame time, so it stands still while the time scale is 0 and pauses do not
  // bring the end closer.
  float t = 0;
  void Reflect(Reflector& r) override {
    Juego::Reflect(r);
    // Only the length can be set by name; points and tickets are written straight into the booth
    // by the tests.
    r.Field("tFin", tFin);
  }
  int ObtPuntos() override { return puntos; }
  int ObtTickets() override { return tickets; }
  void Start() override { IniciarJuego(); }
  void Update() override {
    t += Time::deltaTime();
    // t stays above tFin once the round is over, so without the terminando check each later frame
    // would end the game again.
    if (t >= tFin && !terminando) Terminar();
  }
};

class Frame : public ::testing::Test {
protected:
  void SetUp() override {
    jp::test::StartHeadlessServices();
    // The type has to be registered before the booth scene is loaded, since that scene's Booth
    // object carries it.
    Components().Add<TestBooth>("TestBooth");
    // The position in this list is the build index: home is 0 and the booth is 1, the number that
    // Enter and the replay checks use.
    SceneManager::SetBuildTable({{"Jollyport", "../tests/frame/fixture/home.scene.json"},
                                 {"Prueba", "../tests/frame/fixture/booth.scene.json"}});
    jp::test::InstallHeadlessBackends(engine, loader);
  }
  void TearDown() override {
    jp::test::StopHeadlessServices();
  }
  void Enter() {
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(1, err)) << err;
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  GameObject* Find(const char* path) { return engine.FindPath(path); }
  TestBooth* booth() { return Find("Booth")->GetComponent<TestBooth>(); }
  bool Active(const char* path) { return Find(path) && Find(path)->activeInHierarchy(); }
  // Calls the button's handler directly, with no pointer and no frame in between. It therefore
  // skips whatever holds back real taps, such as the end screen's opening delay; tests about taps
  // use a finger module instead. The path must name an object with a Button, as nothing is checked
  // for null.
  void Press(const char* path) {
    std::string err;
    ASSERT_TRUE(InvokeHandler(*Find(path)->GetComponent<Button>()->onClick.target.get(),
                              Find(path)->GetComponent<Button>()->onClick.handler,
                              Find(path)->GetComponent<Button>()->onClick.arg, err))
        << err;
  }
  static ScriptedAds& ads() { return static_cast<ScriptedAds&>(Services::Ads()); }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
};
}  // namespace

// With start 1 and step 1 the tickets fall at 1, 4, 8 and 13 points, so the gaps are 3, 4 and 5.
// The second gap is wider than one step: with 10 and 10, 30 points still give one ticket, where 10
// + 20 would have given two. Most cases sit on either side of a threshold.
TEST(TicketLadder, CostRisesByTheStep) {
  struct Case {
    int points, start, step, tickets;
  } cases[] = {{0, 1, 1, 0},  {1, 1, 1, 1},  {3, 1, 1, 1},  {4, 1, 1, 2},  {7, 1, 1, 2},   {8, 1, 1, 3},
               {12, 1, 1, 3}, {13, 1, 1, 4}, {49, 50, 20, 0}, {50, 50, 20, 1}, {10, 10, 10, 1}, {30, 10, 10, 1}};
  for (auto& c : cases) EXPECT_EQ(TicketLadder(c.points, c.start, c.step), c.tickets) << c.points;
}

TEST_F(Frame, TheFirstEntryShowsTheTutorialAndStopsTimeTheSecondShowsNone) {
  Enter();
  EXPECT_EQ(Physics::gravity(), glm::vec3(0, -5, 0));
  EXPECT_TRUE(Active("Hud/Tutorial"));
  EXPECT_EQ(SecurePrefs::GetInt("tuto_topos", 0), 1);  // written before OK
  Frames(1);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(Find("Hud/Tutorial/Text")->GetComponent<Label>()->text, "How to play");
  EXPECT_TRUE(Services::Ads().IsBannerShown());
  Press("Hud/Tutorial/Ok");
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // 31 frames are 0.52 s, enough for the panel to close; time itself was already running at the
  // press.
  Frames(31);
  EXPECT_FALSE(Active("Hud/Tutorial"));

  // The new scene comes in as frames run, unlike LoadSceneNow. The value saved on the first entry
  // now keeps the tutorial shut.
  SceneManager::LoadScene(1);
  Frames(2);
  EXPECT_FALSE(Active("Hud/Tutorial"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Frame, PauseStopsTimeTheTutorialButtonShowsItAgainAndPauseAfterTheEndIsIgnored) {
  // Marks the tutorial as seen, so that the time scale of 0 below can only come from the pause.
  SecurePrefs::SetInt("tuto_topos", 1);
  Enter();
  Press("Hud/PauseButton");
  EXPECT_TRUE(Active("Hud/Pause"));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(Services::Ads().IsBannerShown());
  Press("Hud/Pause/Tutorial");
  EXPECT_FALSE(Active("Hud/Pause"));
  EXPECT_TRUE(Active("Hud/Tutorial"));
  Frames(2);
  Press("Hud/Tutorial/Ok");
  // 0.67 s of play, still short of the 2 s at which the booth ends.
  Frames(40);
  EXPECT_FALSE(Active("Hud/Tutorial"));
  EXPECT_EQ(Time::timeScale(), 1.0f);

  Frames(150);  // the booth ends after 2 s of play
  ASSERT_TRUE(booth()->terminando);
  EXPECT_TRUE(Active("Hud/EndScreen"));
  // Called directly on the ended booth: neither the panel nor the time scale may change.
  booth()->Pausar(true);
  EXPECT_FALSE(Active("Hud/Pause"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Frame, HomeFromThePausePanelResumesTimeRequestsABreakAndGoesHome) {
  SecurePrefs::SetInt("tuto_topos", 1);
  Enter();
  engine.scaledTime = 50;  // past the spacing of advert breaks
  Press("Hud/PauseButton");
  Press("Hud/Pause/Home");
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(Services::Ads().IsBannerShown());
  // The first break in turn is the rewarded one, which opens this pop-up; an interstitial would
  // leave it closed. It is read before the frame that changes the scene.
  EXPECT_TRUE(GameManager::Instance->goPopupIntersRewarded->activeSelf());  // a break was started
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Jollyport");
  EXPECT_NE(Find("HomeMarker"), nullptr);
}

TEST_F(Frame, TheEndScreenPaysTicketsKeepsRecordsAndInvitesRatingOnce) {
  // A record of 0 means none yet, so in an inverse booth 4 points still set a first record
  // although 4 is not below 0. Otherwise inverse means lower is better: 2 beats 3. Equalling the
  // record, 120 against 120 or 3 against 3, gives no badge.
  struct Case {
    bool inverse;
    int record, points;
    int wantRecord;
    bool wantBadge;  // "New record!" beside the old record
  } cases[] = {{false, 120, 120, 120, false}, {false, 0, 40, 40, true}, {false, 120, 121, 121, true}, {true, 0, 0, 0, true},
               {true, 0, 4, 4, true},         {true, 3, 2, 2, true},        {true, 3, 3, 3, false}};
  bool first = true;
  for (auto& c : cases) {
    SecurePrefs::SetInt("tuto_topos", 1);
    Prefs::SetInt("record_topos", c.record);
    Enter();
    // Each Enter builds the scene anew, so these values are set again for every case, and before
    // Terminar uses them.
    Find("Hud/EndScreen")->GetComponent<Ctrl_FinalPartida>()->recordInverso = c.inverse;
    booth()->puntos = c.points;
    booth()->tickets = 3;
    // The balance carries over from case to case, so the gain of 3 is measured against the value
    // just before the end.
    int before = GameManager::Instance->ObtNumTickets();
    booth()->Terminar();
    // No record yet reads "-" (a race's record reads as a place: the race's own tests, with the text table).
    if (!c.inverse || c.record == 0) {
      EXPECT_EQ(Find("Hud/EndScreen/Record")->GetComponent<Label>()->text, c.record == 0 ? "-" : std::to_string(c.record));
    }
    EXPECT_EQ(Find("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(c.points));
    EXPECT_EQ(Prefs::GetInt("record_topos", -1), c.wantRecord) << c.inverse << " " << c.record << " " << c.points;
    EXPECT_EQ(Active("Hud/EndScreen/NewRecord"), c.wantBadge) << c.inverse << " " << c.record << " " << c.points;
    EXPECT_EQ(GameManager::Instance->ObtNumTickets(), before + 3);
    Frames(1);
    EXPECT_EQ(Active("Hud/EndScreen/Rate"), first);  // the first game ever only
    first = false;
  }
  // One finished game for each of the seven cases; the count is never reset between them.
  EXPECT_EQ(Prefs::GetInt("partidas_jugadas", 0), 7);
  EXPECT_EQ(Prefs::GetInt("mostrar_rate", 0), 1);
}

TEST_F(Frame, AFinishedGameLeavesAGoodCopyOfTheSaveThatHoldsIt) {
  // A kill or a damaged file later in the session falls back to the end of this game.
  jp::test::ScratchDir dir;
  // Opens a save on disk in place of the one from SetUp. Protected values need Init with the same
  // phrase and salt after each opening.
  Storage::Open(dir.path().string());
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  SecurePrefs::SetInt("tuto_topos", 1);
  Enter();
  booth()->tickets = 4;
  const int before = GameManager::Instance->ObtNumTickets();
  booth()->Terminar();
  Frames(1);
  std::string why;
  // The store is still open here, so the copy must have been made when the game ended and not at
  // closing.
  auto copy = SettingsStore::OpenExisting(dir.path() / "settings.db.good-1", why);
  ASSERT_TRUE(copy) << why;
  // The ticket balance is a protected value and needs the phrase and salt to be read; the count of
  // games is a plain one.
  const auto values = copy->ReadProtected(Storage::BuildPassPhrase(), Storage::BuildSalt()).values;
  ASSERT_TRUE(values.count("numTickets"));
  EXPECT_EQ(values.at("numTickets"), before + 4);
  EXPECT_EQ(copy->GetInt("partidas_jugadas", 0), 1);
}

TEST_F(Frame, TheHeartShowsTheRealLivesFromTheFrameTheEndScreenOpens) {
  SecurePrefs::SetInt("tuto_topos", 1);
  SecurePrefs::SetInt("numVidas", 7);
  // Starting the recharge clock at the present moment keeps lives from being added, so the count
  // stays at 7.
  SecurePrefs::SetInt("tUltimaRecarga", int(std::chrono::duration_cast<std::chrono::seconds>(
                                                Services::App().UtcNow().time_since_epoch()).count()));
  Enter();
  booth()->Terminar();
  // No frame runs after Terminar, so the heart has to be right within that very call.
  EXPECT_TRUE(Active("Hud/EndScreen/Lives/Full"));
  EXPECT_EQ(Find("Hud/EndScreen/Lives/Full/Count")->GetComponent<Label>()->text, "7");
}

TEST_F(Frame, TheClawGlowShowsWhenTheBalanceReachesThePrice) {
  // From a balance of 2, winning 3 gives 5 and the glow shows; winning 2 gives 4 and it does not.
  for (int won : {3, 2}) {
    SecurePrefs::SetInt("tuto_topos", 1);
    SecurePrefs::SetInt("numTickets", 2);
    Enter();
    booth()->tickets = won;
    booth()->Terminar();
    Frames(1);
    EXPECT_EQ(Active("Hud/EndScreen/ClawGlow"), won == 3) << won;
  }
}

TEST_F(Frame, ReplayTakesALifeOrOpensTheOutOfLivesPanel) {
  SecurePrefs::SetInt("tuto_topos", 1);
  SecurePrefs::SetInt("numVidas", 0);
  SecurePrefs::SetInt("tUltimaRecarga", int(std::chrono::duration_cast<std::chrono::seconds>(
                                                Services::App().UtcNow().time_since_epoch()).count()));
  Enter();
  booth()->Terminar();
  Frames(1);
  EXPECT_FALSE(Active("Hud/EndScreen/Lives/Full"));
  EXPECT_TRUE(Active("Hud/EndScreen/Lives/Empty"));
  Press("Hud/EndScreen/Replay");
  EXPECT_TRUE(Active("Hud/EndScreen/NoLives"));
  ads().SetReady(AdKind::Rewarded, false);
  Press("Hud/EndScreen/NoLives/Watch");  // no advert ready: the lives come back all the same
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", -1), 10);
  // The panel is still open 41 frames after the press (0.68 s) and closed after 43 (0.72 s), which
  // pins its closing to about 0.7 s.
  Frames(41);
  EXPECT_TRUE(Active("Hud/EndScreen/NoLives"));
  Frames(2);
  EXPECT_FALSE(Active("Hud/EndScreen/NoLives"));
  Frames(120);  // the hearts catch up within 2 s
  EXPECT_TRUE(Active("Hud/EndScreen/Lives/Full"));
  EXPECT_EQ(Find("Hud/EndScreen/Lives/Full/Count")->GetComponent<Label>()->text, "10");

  Press("Hud/EndScreen/Replay");
  Frames(1);
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", -1), 9);
  EXPECT_FALSE(booth()->terminando);  // a fresh game of the same scene
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

TEST_F(Frame, ScorePopUpsShowSignedPointsAndLiveSixTenthsOfPlayTime) {
  SecurePrefs::SetInt("tuto_topos", 1);
  Enter();
  auto* tpl = Find("Hud/PopupTemplate")->GetComponent<Ctrl_PuntosGanados>();
  auto* rtHud = Find("Hud")->GetComponent<RectTransform>();
  struct Case {
    int points;
    const char* text;
  } cases[] = {{25, "+ 25"}, {0, "+ 0"}, {-10, "- 10"}};
  for (auto& c : cases) {
    auto* p = ShowScorePopup(tpl, {0, 1, 0}, rtHud, c.points, false);
    ASSERT_TRUE(p->gameObject()->activeSelf());
    // The sign is written apart from the number, and zero takes a plus.
    EXPECT_EQ(p->txtPuntos->text, c.text);
    EXPECT_FALSE(p->sonido);
  }
  EXPECT_FALSE(tpl->gameObject()->activeSelf());  // the template is never shown

  // This reference turns null when the pop-up is destroyed. 12 frames give 0.2 s, the 200 paused
  // frames add nothing, and 25 more bring it to 0.62 s, just past its 0.6 s life.
  Ref<GameObject> pop(ShowScorePopup(tpl, {0, 1, 0}, rtHud, 5)->gameObject());
  Frames(12);
  Time::SetTimeScale(0);  // a pause keeps it on screen
  Frames(200);
  EXPECT_TRUE(pop);
  Time::SetTimeScale(1);
  Frames(25);
  EXPECT_FALSE(pop);
}

TEST_F(Frame, AScriptedGameEndsAndReplayStartsAFreshOneForOneLife) {
  // The taps follow the booth's timeline: play starts at about 0.5 s and ends 2 s later, so the
  // invitation is up by 3.5 s and Replay is free at 4.5 s. The script's clock has to run on while
  // the tutorial holds the time scale at 0, or the first tap would never come.
  std::vector<ScriptEvent> events;
  std::string err;
  ASSERT_TRUE(ParseScript(nlohmann::json::parse(R"([{"at": 0.5, "tap": "#Hud/Tutorial/Ok"},
                                                     {"at": 3.5, "tap": "#Hud/EndScreen/Rate/No"},
                                                     {"at": 4.5, "tap": "#Hud/EndScreen/Replay"}])"),
                          events, err))
      << err;
  engine.AddModule(std::make_unique<ScriptedInput>(events));
  Enter();
  Ref<TestBooth> first(booth());
  for (int i = 0; i < 60 * 5; ++i) engine.Frame(kFrame);
  // The first game ever ends with the rating invitation, declined here, then Replay.
  EXPECT_FALSE(first);  // the first game's scene is gone
  EXPECT_FALSE(booth()->terminando);
  EXPECT_FALSE(Active("Hud/Tutorial"));  // seen once
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", -1), 9);
  auto& log = Debug::Lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Inicio puntos: 0  tickets: 0"), log.end());
}

// Real taps are needed here, since Press would call the handler whatever the delay. Both taps use
// the same screen point, so only their time differs: 0.05 s and 0.5 s, on either side of 0.4 s.
TEST_F(Frame, EndScreenButtonsTakeOnlyPressesThatBeginFourTenthsAfterItOpened) {
  SecurePrefs::SetInt("tuto_topos", 1);
  Prefs::SetInt("mostrar_rate", 1);  // no rating invitation over the buttons
  auto* finger = engine.AddModule(std::make_unique<jp::test::TapFinger>());
  Enter();
  Frames(30);
  booth()->Terminar();
  TestBooth* ended = booth();
  auto replay = InterfaceScreenPointOf(Find("Hud/EndScreen/Replay"));
  ASSERT_TRUE(replay.has_value());
  Frames(2);
  finger->next = *replay;  // pressed on the third frame: 0.05 s after the end
  Frames(3);
  EXPECT_EQ(GameManager::Instance->ObtNumVidas(), 10);
  // The same booth object is still there, so the scene was not loaded again.
  EXPECT_EQ(booth(), ended);
  EXPECT_TRUE(Active("Hud/EndScreen"));
  Frames(25);
  finger->next = *replay;  // 0.5 s after the end
  Frames(3);
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", -1), 9);
  EXPECT_FALSE(booth()->terminando);  // a fresh game
}

TEST_F(Frame, AnAdvertOverARoundTakesNoScaledTimeHoldsItsSoundAndTakesItsPresses) {
  SecurePrefs::SetInt("tuto_topos", 1);
  auto* finger = engine.AddModule(std::make_unique<jp::test::TapFinger>());
  Enter();
  booth()->tFin = 100;
  Frames(30);
  ASSERT_NE(jp::test::BackgroundLoop(), nullptr);
  // The advert outlasts the 501 frames checked below and ends within the 200 after them, leaving
  // about 100 frames, or 1.6 s, of resumed play for the checks at the end.
  ads().SetShowFrames(600);
  ASSERT_TRUE(Services::Ads().Show(AdKind::Interstitial));
  Frames(1);
  const double t0 = Time::timeAsDouble();
  const float played = booth()->t;
  const float sound = jp::test::BackgroundLoop()->time();
  finger->next = *InterfaceScreenPointOf(Find("Hud/PauseButton"));
  Frames(500);
  EXPECT_TRUE(Services::Ads().IsShowing());
  EXPECT_EQ(Time::timeAsDouble(), t0);
  EXPECT_EQ(booth()->t, played);
  EXPECT_EQ(jp::test::BackgroundLoop()->time(), sound);
  EXPECT_EQ(Time::timeScale(), 1.0f);  // the game's own setting is left alone
  EXPECT_FALSE(Active("Hud/Pause"));   // the press went to the advert
  Frames(200);
  EXPECT_FALSE(Services::Ads().IsShowing());
  EXPECT_GT(Time::timeAsDouble(), t0 + 1);  // play goes on from where it stood
  EXPECT_GT(jp::test::BackgroundLoop()->time(), sound);
  // Booth and engine clocks must have moved on together, to within little more than one frame.
  EXPECT_NEAR(booth()->t - played, Time::timeAsDouble() - t0, 0.02);
}

TEST_F(Frame, TheRatingYesOpensTheStorePageWhereNoPromptExists) {
  static_cast<ScriptedAppInfo&>(Services::App()).SetAllowedAddresses({JP_STORE_URL});
  auto& rating = static_cast<ScriptedRating&>(Services::Rating());
  // With the rating service off there is no prompt to show, so Yes has to fall back to the store
  // page, opened once.
  rating.SetSwitchedOff(true);
  SecurePrefs::SetInt("tuto_topos", 1);
  Enter();
  booth()->Terminar();
  Frames(1);
  ASSERT_TRUE(Active("Hud/EndScreen/Rate"));
  Press("Hud/EndScreen/Rate/Yes");
  const auto& opened = static_cast<ScriptedAppInfo&>(Services::App()).Opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], JP_STORE_URL);
  EXPECT_EQ(rating.PromptCount(), 0);
}
