// Every control a finger has to hit is at least 9 mm across on a phone-sized screen (the engine's
// density), in every shipped scene, panels that open later included.
#include <gtest/gtest.h>

#include "../common/headless_game.h"

#include <algorithm>
#include <sstream>

#include "platform/core/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr float kMinMillimetres = 9.0f;

class TargetSize : public ::testing::Test {
protected:
  void SetUp() override {
    test::StartHeadlessServices();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    test::InstallHeadlessBackends(engine, loader);
  }
  void TearDown() override { test::StopHeadlessServices(); }
  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
};

float Millimetres(float pixels) { return pixels / Screen::dpi() * 25.4f; }

// Each button below a root, active or not, with its smaller side in millimetres when it is too small.
void TooSmall(GameObject* o, std::vector<std::string>& out) {
  if (o->GetComponent<Button>())
    if (auto* rt = o->GetComponent<RectTransform>()) {
      UIRect r = rt->screenRect();
      float mm = Millimetres(std::min(r.size.x, r.size.y));
      if (mm < kMinMillimetres) {
        std::ostringstream s;
        s << o->Path() << ": " << mm << " mm";
        out.push_back(s.str());
      }
    }
  for (auto& c : o->children()) TooSmall(c.get(), out);
}

}  // namespace

TEST_F(TargetSize, EveryButtonOfEveryShippedSceneIsAtLeastNineMillimetres) {
  ASSERT_EQ(Screen::height(), 1170) << "a phone-sized screen";
  int scenes = 0;
  // Tutorials seen: a first-time tutorial stops time, and the panels under it would stay mid-entrance.
  for (int j = GameManager::dardos; j <= GameManager::topos; ++j)
    SecurePrefs::SetInt(std::string("tuto_") + GameManager::NombreJuego(GameManager::juego(j)), 1);
  for (int i = 0; i < SceneManager::sceneCountInBuildSettings(); ++i) {
    if (!SceneManager::IsShipped(i)) continue;
    SCOPED_TRACE(SceneManager::BuildTable()[size_t(i)].name);
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(i, err)) << err;
    for (int f = 0; f < 120; ++f) engine.Frame(1.0 / 60);  // entrance animations settle
    std::vector<std::string> small;
    int buttons = 0;
    for (auto& r : engine.roots()) {
      if (r->name().starts_with("__")) continue;  // prefab templates: measured where a scene places them
      TooSmall(r.get(), small);
      buttons += int(r->GetComponentsInChildren<Button>(true).size());
    }
    EXPECT_TRUE(small.empty()) << ::testing::PrintToString(small);
    EXPECT_GT(buttons, 0);
    ++scenes;
  }
  EXPECT_GE(scenes, 10) << "the splash, home, eight booths and the claw";
}
