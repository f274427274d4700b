// The one table of booths against everything that must agree with it: scenes/build.json, the home menu's
// booth buttons, the text table's advert words and the advert art.
#include "frame/booth_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../common/headless_game.h"
#include "frame/home_menu.h"
#include "frame/shipped_scene_gate.h"
#include "platform/ui/widgets.h"
#include "text/game_texts_container.h"

using namespace jp;

namespace {

// Loads the game's own build table and scenes, not a fixture, so the tests fail as soon as a booth
// is changed in one place and not in the others.
class BoothTable : public ::testing::Test {
protected:
  void SetUp() override {
    test::StartHeadlessServices();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    test::InstallHeadlessBackends(engine, loader);
  }
  void TearDown() override {
    // The instance is static and outlives the engine's scenes, so it is cleared before the next
    // test.
    Ctrl_Menu::Instance = nullptr;
    test::StopHeadlessServices();
  }
  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
};

TEST_F(BoothTable, TheBuildTableHoldsEveryBoothAtItsIndexBetweenTheHomeMenuAndTheClaw) {
  EXPECT_EQ(SceneManager::BuildIndexOf(kSplashScene), 0);
  EXPECT_EQ(SceneManager::BuildIndexOf(kHomeScene), 1);
  // Gathers the indices the booths claim. If two booths shared one, the set would be smaller and
  // the scene left over would fail the name check below.
  std::set<int> boothIndices;
  for (const Booth& b : Booths()) {
    SCOPED_TRACE(b.savedName);
    EXPECT_EQ(SceneManager::BuildIndexOf(b.scene), b.buildIndex);
    EXPECT_TRUE(SceneManager::IsShipped(b.buildIndex));
    EXPECT_STREQ(GameManager::SavedName(b.juego), b.savedName);
    EXPECT_STREQ(Ctrl_Menu::BoothSceneName(b.juego), b.scene);
    boothIndices.insert(b.buildIndex);
  }
  // Every other scene of the build is the splash, the home menu or the claw machine.
  const int scenes = SceneManager::sceneCountInBuildSettings();
  // The 3 are the splash, the home menu and the claw machine.
  EXPECT_EQ(scenes, int(Booths().size()) + 3);
  for (int i = 0; i < scenes; ++i) {
    const std::string& name = SceneManager::BuildTable()[size_t(i)].name;
    if (!boothIndices.count(i)) {
      EXPECT_TRUE(name == kSplashScene || name == kHomeScene || name == kClawScene) << name;
    }
  }
  // An index on either side of the table must give null and not read past its ends.
  EXPECT_EQ(BoothOf(-1), nullptr);
  EXPECT_EQ(BoothOf(int(Booths().size())), nullptr);
  EXPECT_EQ(Ctrl_Menu::BoothSceneName(int(Booths().size())), nullptr);
}

// Each booth's button on the home menu starts that booth and is greyed out by that booth's scene.
TEST_F(BoothTable, TheHomeMenuHasOneButtonPerBoothThatStartsIt) {
  std::string err;
  ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(kHomeScene), err)) << err;
  GameObject* list = engine.FindPath("Menu/Booths");
  ASSERT_NE(list, nullptr);
  // Counting the starters first catches a surplus button, which the lookup by booth name below
  // would not notice.
  int starters = 0;
  for (Button* b : list->GetComponentsInChildren<Button>(true))
    if (b->onClick.handler == "IniciarJuego") ++starters;
  EXPECT_EQ(starters, int(Booths().size()));
  for (const Booth& b : Booths()) {
    SCOPED_TRACE(b.savedName);
    GameObject* o = engine.FindPath(std::string("Menu/Booths/") + b.savedName);
    ASSERT_NE(o, nullptr);
    Button* button = o->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->onClick.handler, "IniciarJuego");
    // The argument selects the booth, so a button with the right name and handler could still
    // start the wrong one.
    EXPECT_EQ(button->onClick.arg, HandlerArg(int(b.juego)));
    // The handler is found by name on its target, so the target has to be the menu itself.
    EXPECT_NE(dynamic_cast<Ctrl_Menu*>(button->onClick.target.get()), nullptr);
    ShippedSceneGate* gate = o->GetComponent<ShippedSceneGate>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->scene, b.scene);
  }
}

TEST_F(BoothTable, EveryAdvertCardHasItsArtAndItsWordsInEveryLanguage) {
  Texts::Texts texts;
  std::string err;
  ASSERT_TRUE(GameTextsContainer::LoadShipped(texts, err)) << err;
  // Maps each text code to the number of languages that have it. The lookups below insert 0 for an
  // absent code, so a missing text shows as a failed count.
  auto codes = texts.Codes();
  const auto cards = BoothAdvertCards();
  // The text codes are numbered by card position, such as ov_name_0 for the first, so a card
  // without a booth must stop the test here.
  ASSERT_EQ(cards.size(), Booths().size());
  for (size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(cards[i].name);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(JP_SOURCE_ROOT) / "assets/sprites/ads" / cards[i].art));
    EXPECT_EQ(codes["ov_name_" + std::to_string(i)], Texts::kLanguageCount);
    EXPECT_EQ(codes["ov_tag_" + std::to_string(i)], Texts::kLanguageCount);
  }
}

}  // namespace
