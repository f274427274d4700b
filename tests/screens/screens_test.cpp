#include <gtest/gtest.h>

#include "../common/headless_game.h"
#include "app/component_table.h"
#include "platform/scene_io/scene_loader.h"
#include "screen_walk.h"

using namespace jp;

namespace {

struct Walk {
  std::string scene;
  Texts::LanguageCode language;
};

void PrintTo(const Walk& w, std::ostream* os) { *os << w.scene << " in " << Texts::LanguageName(w.language); }

std::vector<Walk> EveryWalk() {
  std::vector<Walk> out;
  for (const std::string& s : test::WalkedScenes())
    for (int l = 0; l < Texts::kLanguageCount; ++l) out.push_back({s, Texts::LanguageCode(l)});
  return out;
}

class EveryScreen : public ::testing::TestWithParam<Walk> {};

}  // namespace

// Every text fits its label at its smallest size and no control hides under another, on every screen of
// every scene in every language.
TEST_P(EveryScreen, TextsFitAndControlsStandApart) {
  RunOptions options;
  options.headless = true;
  std::vector<std::string> problems, screens;
  std::string error;
  // The callback only gathers. Problems are reported together after the walk, so one bad screen
  // does not hide those on later screens.
  bool ok = test::WalkScene(GetParam().scene, GetParam().language, options,
                            [&](Engine& e, const std::string& scene, const std::string& screen) {
                              screens.push_back(screen);
                              for (auto& p : test::FitProblems(e, scene, screen, GetParam().language)) problems.push_back(p);
                            },
                            error);
  ASSERT_TRUE(ok) << error;
  // A walk that reached no screen would also give an empty problem list, so at least one visit is
  // required.
  EXPECT_FALSE(screens.empty());
  for (auto& p : problems) ADD_FAILURE() << p;
}

// gtest wants plain letters, digits and underscores in these names, so the scene is cut at its
// first dot: "Hud.x" in DE would become Hud_DE.
INSTANTIATE_TEST_SUITE_P(Walk, EveryScreen, ::testing::ValuesIn(EveryWalk()), [](const auto& info) {
  std::string name = info.param.scene.substr(0, info.param.scene.find('.'));
  return name + "_" + Texts::LanguageName(info.param.language);
});

// The check sees a text too long for its label, and names where it is; a text that fits passes.
TEST(FitCheck, NamesTheSceneLanguageLabelAndTextThatDoNotFit) {
  {
    Engine engine;
    test::StartHeadlessServices();
    SceneLoader loader(JP_SOURCE_ROOT);
    test::InstallHeadlessProgram(engine, loader);
    std::string err;
    ASSERT_TRUE(engine.LoadSceneEntry({"TooLong", "../tests/screens/fixture/too_long.scene.json"}, -1, err)) << err;
    engine.Frame(1.0 / 60);
    auto problems = test::FitProblems(engine, "TooLong", "only", Texts::DE);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("scene TooLong, screen only, language DE, label Hud/Long: \"An extraordinarily"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("controls Hud/Left and Hud/Right overlap"), std::string::npos) << problems[1];

    // With the banner shown, a control and a text the layout puts below the game area lie under it.
    Services::Ads().Initialize();
    Services::Ads().ShowBanner();
    engine.Frame(1.0 / 60);
    EXPECT_GT(Screen::areaOrigin().y, 0) << "the game area leaves the banner's strip free";
    problems = test::FitProblems(engine, "TooLong", "only", Texts::DE);
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_NE(problems[2].find("the control Hud/Low lies under the banner"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("label Hud/Low/Caption: \"Go\" lies under the banner"), std::string::npos) << problems[3];
    test::StopHeadlessServices();
  }
}
