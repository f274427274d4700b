#include "frame/game_manager.h"

#include <gtest/gtest.h>

#include "../common/headless_game.h"
#include "../common/scratch_dir.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <ctime>

#include "app/component_table.h"
#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_file.h"
#include "platform/storage/protection.h"
#include "platform/ui/widgets.h"
#include "text/game_texts_container.h"
#include "text/set_text.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;
const char* kScene = "../tests/frame/fixture/services_only.scene.json";

class Manager : public ::testing::Test {
protected:
  void SetUp() override {
    jp::test::StartHeadlessServices(false);
    jp::test::InstallHeadlessBackends(engine, loader);
  }
  void TearDown() override {
    jp::test::StopHeadlessServices();
  }
  void Load() {
    std::string err;
    ASSERT_TRUE(engine.LoadSceneEntry({"services_only", kScene}, -1, err)) << err;
    engine.Frame(kFrame);
    gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
  }
  static ScriptedAppInfo& app() { return static_cast<ScriptedAppInfo&>(Services::App()); }
  static ScriptedAds& ads() { return static_cast<ScriptedAds&>(Services::Ads()); }
  static long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(Services::App().UtcNow().time_since_epoch()).count();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  GameObject* popup() { return gm->goPopupIntersRewarded.get(); }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  GameManager* gm = nullptr;
};
}  // namespace

TEST_F(Manager, FirstRunHasTenLivesNoTicketsAndTheFirstLifeTakenStartsTheClock) {
  Load();
  EXPECT_EQ(gm->ObtNumVidas(), 10);
  EXPECT_EQ(gm->ObtNumTickets(), 0);
  EXPECT_EQ(SecurePrefs::GetInt("tUltimaRecarga", -1), -1);
  gm->QuitarVida();
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", -1), 9);
  EXPECT_EQ(SecurePrefs::GetInt("tUltimaRecarga", -1), Now());
  SecurePrefs::SetInt("tUltimaRecarga", int(Now() - 50));
  gm->ObtNumVidas();
  int clock = SecurePrefs::GetInt("tUltimaRecarga", -1);
  gm->QuitarVida();  // below the maximum the clock runs on
  EXPECT_EQ(SecurePrefs::GetInt("tUltimaRecarga", -1), clock);
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", -1), 8);
}

TEST_F(Manager, LivesRechargeOnTheWallClock) {
  Load();
  struct Case {
    int lives;
    long long age;  // seconds since the clock
    int want;
    long long clockAge;  // expected age of the clock afterwards
  } cases[] = {
      {7, 1000, 10, 100}, {8, 1000, 10, 100}, {9, 299, 9, 299}, {9, 300, 10, 0},
      {0, 2 * 86400, 10, 0}, {5, -100, 5, -100},  // a clock in the future: nothing added or rewritten
  };
  for (auto& c : cases) {
    SecurePrefs::SetInt("numVidas", c.lives);
    SecurePrefs::SetInt("tUltimaRecarga", int(Now() - c.age));
    EXPECT_EQ(gm->ObtNumVidas(), c.want) << c.lives << " lives, " << c.age << " s";
    EXPECT_EQ(Now() - SecurePrefs::GetInt("tUltimaRecarga", 0), c.clockAge) << c.lives << " lives, " << c.age << " s";
    EXPECT_EQ(SecurePrefs::GetInt("numVidas", -1), c.want);
  }
}

TEST_F(Manager, AdvertBreaksAlternateAndKeepTheirSpacingInScaledTime) {
  Load();
  // Which break comes next is seen only when one is given: a refused request must leave the turn where
  // it was, so each refused request below is followed by one that is given.
  engine.scaledTime = 30;  // too soon after the start
  gm->MostrarIntersticial();
  EXPECT_FALSE(popup()->activeSelf());
  EXPECT_TRUE(ads().Shown().empty());

  ads().SetReady(AdKind::RewardedInterstitial, false);  // its turn, not ready: no break even with the other
  engine.scaledTime = 46;
  gm->MostrarIntersticial();
  EXPECT_FALSE(popup()->activeSelf());
  EXPECT_TRUE(ads().Shown().empty()) << "the interstitial must not stand in for the rewarded break";

  ads().SetReady(AdKind::RewardedInterstitial, true);
  gm->MostrarIntersticial();
  EXPECT_TRUE(popup()->activeSelf()) << "the refused requests left the turn with the rewarded break";
  Frames(300);  // the countdown runs out and the advert plays
  ASSERT_EQ(ads().Shown().size(), 1u);
  EXPECT_EQ(ads().Shown()[0], AdKind::RewardedInterstitial);
  EXPECT_FALSE(popup()->activeSelf());

  engine.scaledTime = 66;  // 20 s after the last break
  gm->MostrarIntersticial();
  EXPECT_EQ(ads().Shown().size(), 1u);
  EXPECT_FALSE(popup()->activeSelf());
  engine.scaledTime = 92;
  gm->MostrarIntersticial();  // the turn moved to the interstitial with the rewarded break
  ASSERT_EQ(ads().Shown().size(), 2u);
  EXPECT_EQ(ads().Shown()[1], AdKind::Interstitial);
  EXPECT_FALSE(popup()->activeSelf());
  Frames(3);  // it plays and ends

  engine.scaledTime = 140;
  gm->MostrarIntersticial();  // and back to the rewarded one
  EXPECT_TRUE(popup()->activeSelf());
  EXPECT_EQ(ads().Shown().size(), 2u);
}

TEST_F(Manager, TheCountdownShowsFourThreeTwoOneZeroAndTheDeclineButtonShowsNoAdvert) {
  Load();
  engine.scaledTime = 50;
  gm->MostrarIntersticial();
  auto* label = gm->txtTiempoInters.get();
  std::vector<std::string> shown;
  for (int i = 0; i < 300 && popup()->activeSelf(); ++i) {
    std::string before = label->text;
    engine.Frame(kFrame);
    if (label->text != before) shown.push_back(label->text);
  }
  EXPECT_EQ(shown.front(), "Video starts in 4");
  EXPECT_EQ(shown.back(), "Video starts in 0");
  EXPECT_EQ(ads().Shown().size(), 1u);

  // Declined: the next step ends the loop, the pop-up closes 0.5 s later, and no advert plays.
  engine.scaledTime += 100;
  gm->MostrarIntersticial();  // interstitial turn
  Frames(3);                  // it plays and ends
  engine.scaledTime += 100;
  gm->MostrarIntersticial();  // rewarded turn again
  ASSERT_TRUE(popup()->activeSelf());
  Frames(30);
  gm->ClickNoIntersticialRewarded();
  Frames(6 + 30 + 2);
  EXPECT_FALSE(popup()->activeSelf());
  EXPECT_EQ(ads().Shown().size(), 2u);  // the interstitial only

  // A declined break still counts as given: the next one is the interstitial.
  engine.scaledTime += 100;
  gm->MostrarIntersticial();
  EXPECT_FALSE(popup()->activeSelf());
  ASSERT_EQ(ads().Shown().size(), 3u);
  EXPECT_EQ(ads().Shown()[2], AdKind::Interstitial);
}

TEST_F(Manager, TheCountdownTakesFortyOneStepsOfEachShownNumber) {
  Load();
  engine.scaledTime = 50;
  gm->MostrarIntersticial();
  auto* label = gm->txtTiempoInters.get();
  std::map<std::string, int> steps;
  // A step is 0.1 s = 6 frames: sample the label on each step's frame.
  for (int f = 1; f <= 41 * 6; ++f) {
    engine.Frame(kFrame);
    if (f % 6 == 0) steps[label->text]++;
  }
  EXPECT_EQ(steps["Video starts in 4"], 5);
  EXPECT_EQ(steps["Video starts in 3"], 10);
  EXPECT_EQ(steps["Video starts in 2"], 10);
  EXPECT_EQ(steps["Video starts in 1"], 10);
  EXPECT_EQ(steps["Video starts in 0"], 6);
}

TEST_F(Manager, OnlyACompletedRewardedInterstitialPaysFiveTickets) {
  Load();
  for (AdOutcome outcome : {AdOutcome::Skipped, AdOutcome::Completed}) {
    ads().SetOutcome(AdKind::RewardedInterstitial, outcome);
    ASSERT_TRUE(Services::Ads().Show(AdKind::RewardedInterstitial));
    Frames(3);
  }
  EXPECT_EQ(gm->ObtNumTickets(), 5);
  auto& log = Debug::Lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Rewarded ad was skipped. The user should NOT be rewarded."), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Rewarded ad has completed. The user should be rewarded now."), log.end());
}

TEST_F(Manager, ASecondManagerDestroysItselfAndLeavesTheFirstAlone) {
  Load();
  gm->AddTickets(12);
  engine.scaledTime = 50;
  gm->MostrarIntersticial();  // the turn moves to the interstitial
  std::string err;
  SceneManager::SetBuildTable({{"again", kScene}});
  SceneManager::LoadScene(0);
  Frames(2);
  EXPECT_EQ(GameManager::Instance.get(), gm);
  int managers = 0;
  for (auto& r : engine.roots())
    if (!r->hidden() && r->GetComponent<GameManager>()) ++managers;
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(gm->ObtNumTickets(), 12);
  // The destroyed copy left no subscription behind: one completed advert pays once.
  ASSERT_TRUE(Services::Ads().Show(AdKind::RewardedInterstitial));
  Frames(3);
  EXPECT_EQ(gm->ObtNumTickets(), 17);
  // Nor did it reset the turn of the breaks: the next one is the interstitial.
  const size_t shown = ads().Shown().size();
  engine.scaledTime = 100;
  gm->MostrarIntersticial();
  ASSERT_EQ(ads().Shown().size(), shown + 1);
  EXPECT_EQ(ads().Shown().back(), AdKind::Interstitial);
}

TEST_F(Manager, TicketsSaturateInsteadOfWrapping) {
  Load();
  gm->AddTickets(INT_MAX);
  gm->AddTickets(10);
  EXPECT_EQ(gm->ObtNumTickets(), INT_MAX);
  gm->AddTickets(-INT_MAX);
  EXPECT_EQ(gm->ObtNumTickets(), 0);
}

TEST_F(Manager, LabelsFollowTheSavedLanguageAndTheFallbacks) {
  struct Case {
    const char* saved;   // PP_language, or null
    const char* device;  // the device's language
    const char* ok;      // the "ok" label
    const char* empty;   // the label without a code, after a frame
  } cases[] = {
      {nullptr, "German", "OK", "Missing"},    // a German device starts in English
      {nullptr, "Spanish", "OK", " Key Not Found"},
      {"RU", "English", "ОК", " Key Not Found"},
      {"Klingon", "French", "OK", " Key Not Found"},  // a bad saved name: the device's language
  };
  for (auto& c : cases) {
    if (c.saved) Prefs::SetString("PP_language", c.saved);
    else Prefs::DeleteKey("PP_language");
    app().SetSystemLanguageName(c.device);
    GameManager::Instance = nullptr;
    Load();
    Frames(1);
    EXPECT_EQ(engine.FindPath("Hud/Ok")->GetComponent<Label>()->text, c.ok) << c.device;
    EXPECT_EQ(engine.FindPath("Hud/Empty")->GetComponent<Label>()->text, c.empty) << c.device;
    for (auto& r : engine.roots())
      if (!r->hidden()) r->SetActive(false), Destroy(r.get());
    Frames(1);
  }
}

TEST_F(Manager, TheRechargeClockIsRightPast2038AndA32BitClockOfTodayReadsBack) {
  Load();
  // Today: a clock saved as a 32-bit value, as earlier versions did.
  SecurePrefs::SetInt("numVidas", 5);
  SecurePrefs::SetInt("tUltimaRecarga", int(Now() - 100));
  EXPECT_EQ(gm->ObtNumVidas(), 5);
  SecurePrefs::SetInt("tUltimaRecarga", int(Now() - 650));
  EXPECT_EQ(gm->ObtNumVidas(), 7);
  EXPECT_EQ(Now() - SecurePrefs::GetInt64("tUltimaRecarga", 0), 50);

  // 2038-01-20, past the last second a 32-bit count can hold.
  auto later = std::make_unique<ScriptedAppInfo>(std::chrono::system_clock::from_time_t(std::time_t(2147483648LL + 86400)));
  later->SetAssetsDir(std::string(JP_SOURCE_ROOT) + "/assets");
  Services::Install(nullptr, nullptr, nullptr, nullptr, std::move(later));
  ASSERT_GT(Now(), INT32_MAX);
  SecurePrefs::SetInt("numVidas", 10);
  EXPECT_EQ(gm->ObtNumVidas(), 10);
  gm->QuitarVida();
  EXPECT_EQ(SecurePrefs::GetInt64("tUltimaRecarga", 0), Now());
  app().SetWallClockOffset(std::chrono::seconds(299));
  EXPECT_EQ(gm->ObtNumVidas(), 9);
  app().SetWallClockOffset(std::chrono::seconds(300));
  EXPECT_EQ(gm->ObtNumVidas(), 10);
  // A clock an earlier version saved past 2038 wrapped negative; it still names its moment.
  SecurePrefs::SetInt("numVidas", 4);
  SecurePrefs::SetInt("tUltimaRecarga", int(std::uint32_t(Now() - 100)));
  ASSERT_LT(SecurePrefs::GetInt("tUltimaRecarga", 0), 0);
  EXPECT_EQ(gm->ObtNumVidas(), 4);
}

TEST_F(Manager, OneRunReadsTheTextFileOnce) {
  Load();
  EXPECT_EQ(app().ReadCount("Textos"), 1);
  SceneManager::SetBuildTable({{"again", kScene}});
  for (int i = 0; i < 3; ++i) {
    SceneManager::LoadScene(0);  // every scene holds a copy of the services
    Frames(2);
  }
  EXPECT_EQ(app().ReadCount("Textos"), 1);
  EXPECT_EQ(engine.FindPath("Hud/Ok")->GetComponent<Label>()->text, "OK");

  // A table the program has read and checked at start is the one the game uses.
  for (auto& r : engine.roots())
    if (!r->hidden()) r->SetActive(false), Destroy(r.get());
  Frames(1);
  GameManager::Instance = nullptr;
  Texts::Texts checked;
  std::string err;
  ASSERT_TRUE(GameTextsContainer::LoadShipped(checked, err)) << err;
  GameTextsContainer::UseLoaded(std::move(checked));
  Load();
  EXPECT_EQ(app().ReadCount("Textos"), 2);  // the check only
  EXPECT_EQ(gm->textsContainer_->texts_.GetText(Texts::EN, "ok"), "OK");
}

TEST_F(Manager, TheShippedTextFileIsCheckedForByteOrderMarkAndEveryLanguage) {
  std::string shipped;
  ASSERT_TRUE(Services::App().ReadTextResource("Textos").has_value());
  shipped = *Services::App().ReadTextResource("Textos");
  struct Case {
    std::string text;
    const char* error;  // null: loads
  } cases[] = {
      {"\xEF\xBB\xBF" + shipped, nullptr},  // "CSV UTF-8" from a spreadsheet
      {"Code,EN,ES,FR,PT,RU,IT,ID\nok,OK,OK,OK,OK,OK,OK,OK\n", "assets/Textos.csv:1: the header has no column for the language DE"},
      {"Code,EN\nok,OK\n", "assets/Textos.csv:1: the header has no column for the language ES"},
  };
  for (auto& c : cases) {
    app().SetTextResource("Textos", c.text);
    Texts::Texts t;
    std::string err;
    EXPECT_EQ(GameTextsContainer::LoadShipped(t, err), c.error == nullptr) << err;
    if (c.error) {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
      EXPECT_FALSE(t.HasLanguage(Texts::EN));
    } else {
      EXPECT_EQ(t.GetText(Texts::RU, "ok"), "ОК");
      EXPECT_EQ(t.GetText(Texts::EN, "interrewarded_title"), "Bonus video!");
    }
  }
}

namespace {
// Damage done to the lives or the recharge clock behind the store's back.
struct BrokenValue {
  const char* name;
  const char* key;
  bool remove;  // the row goes; otherwise its sealed value gets a flipped byte
};

void Break(const std::filesystem::path& db, const BrokenValue& b) {
  const std::string id = storage_detail::Protection(Storage::BuildPassPhrase(), Storage::BuildSalt()).IdOf(b.key);
  sqlite3* conn = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &conn), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  const char* sql = b.remove ? "DELETE FROM protected WHERE id = ?1"
                             : "UPDATE protected SET value = CAST(value AS BLOB) || x'00' WHERE id = ?1";
  ASSERT_EQ(sqlite3_prepare_v2(conn, sql, -1, &s, nullptr), SQLITE_OK);
  sqlite3_bind_blob(s, 1, id.data(), int(id.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(conn), 1) << b.name;
  sqlite3_finalize(s);
  sqlite3_close(conn);
}
}  // namespace

TEST_F(Manager, ADamagedLivesOrClockValueComesBackFromTheGoodCopy) {
  Load();
  jp::test::ScratchDir dir;
  for (const BrokenValue& c : {BrokenValue{"lives damaged", "numVidas", false}, BrokenValue{"clock damaged", "tUltimaRecarga", false}}) {
    const std::string data = (dir.path() / c.key).string();
    Storage::Close();
    Storage::Open(data);
    SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
    SecurePrefs::SetInt("numVidas", 8);
    SecurePrefs::SetInt64("tUltimaRecarga", Now() - 100);
    Storage::Close();  // the good copy is kept at close
    Break(std::filesystem::path(data) / "settings.db", c);
    Storage::Open(data);
    SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
    EXPECT_EQ(gm->ObtNumVidas(), 8) << c.name;
    EXPECT_EQ(SecurePrefs::GetInt64("tUltimaRecarga", 0), Now() - 100) << c.name;
    EXPECT_EQ(Storage::SetAsideNoticeKind(), "value_restored") << c.name;
  }
}

TEST_F(Manager, ABrokenLivesOrClockValueGivesNoLivesAndTheClockRestarts) {
  Load();
  jp::test::ScratchDir dir;
  const BrokenValue cases[] = {{"lives damaged", "numVidas", false},
                               {"clock damaged", "tUltimaRecarga", false},
                               {"lives row gone", "numVidas", true},
                               {"clock row gone", "tUltimaRecarga", true}};
  for (const BrokenValue& c : cases) {
    const std::string data = (dir.path() / c.key / (c.remove ? "gone" : "flipped")).string();
    Storage::Close();
    Storage::Open(data);
    SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
    SecurePrefs::SetInt("numVidas", 6);
    SecurePrefs::SetInt64("tUltimaRecarga", Now() - 100);
    SecurePrefs::SetInt("numTickets", 12);
    Storage::Close();
    Break(std::filesystem::path(data) / "settings.db", c);
    storage_detail::DropGoodCopies(std::filesystem::path(data) / "settings.db");  // nothing to take it from
    Storage::Open(data);
    SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
    EXPECT_EQ(gm->ObtNumVidas(), 0) << c.name;
    EXPECT_EQ(SecurePrefs::GetInt64("tUltimaRecarga", 0), Now()) << c.name;
    EXPECT_EQ(SecurePrefs::GetInt("numTickets", 0), 12) << c.name << ": the rest of the save is kept";
    app().SetWallClockOffset(std::chrono::seconds(300));
    EXPECT_EQ(gm->ObtNumVidas(), 1) << c.name << ": lives come back with time";
    app().SetWallClockOffset(std::chrono::seconds(0));
  }
  // A new player's save holds neither value: full lives.
  Storage::Close();
  Storage::Open((dir.path() / "new").string());
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  EXPECT_EQ(gm->ObtNumVidas(), 10);
}
