// Every control a finger has to hit is at least 9 mm across on a phone-sized screen (the engine's
// density), in every shipped scene, panels that open later included.
#include <gtest/gtest.h>

#include "../common/headless_game.h"

#include <algorithm>
#include <sstream>

#include "platform/core/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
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
    SecurePrefs::SetInt(std::string("tuto_") + GameManager::SavedName(GameManager::juego(j)), 1);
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

// The pieces of the booths that a finger presses in the 3D scene (buttons on the machines, holes, balls,
// the claw's controls): the colliders that take the press, as the camera shows them.
TEST_F(TargetSize, EveryPieceAFingerPressesInABoothIsAtLeastNineMillimetres) {
  for (int j = GameManager::dardos; j <= GameManager::topos; ++j)
    SecurePrefs::SetInt(std::string("tuto_") + GameManager::SavedName(GameManager::juego(j)), 1);
  struct Case {
    const char* scene;
    std::vector<const char*> paths;  // objects whose colliders take the press (activated for the measure)
  } cases[] = {
      {"Dardos", {"Booth/Fire"}},
      {"Skeeball", {"Booth/Fire"}},
      {"Portero", {"Ball"}},
      {"camelRace01", {"Booth/Ball"}},
      {"WachAMole", {"Holes/Hole1/Popup", "Holes/Hole5/Popup", "Holes/Hole9/Popup"}},
      {"Gancho", {"Maquina/Joystick/Palanca", "Maquina/BotonSoltar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    std::string err;
    ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(c.scene), err)) << err;
    for (int f = 0; f < 60; ++f) engine.Frame(1.0 / 60);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    for (const char* path : c.paths) {
      GameObject* o = engine.FindPath(path);
      ASSERT_NE(o, nullptr) << path;
      o->SetActive(true);
      engine.Frame(1.0 / 60);
      glm::vec2 lo(1e9f), hi(-1e9f);
      int colliders = 0;
      for (Collider* col : o->GetComponentsInChildren<Collider>()) {
        Bounds b = col->bounds();
        ++colliders;
        for (int k = 0; k < 8; ++k) {
          glm::vec3 corner = b.center + 0.5f * b.size * glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
          glm::vec3 p = cam->WorldToScreenPoint(corner);
          lo = glm::min(lo, glm::vec2(p));
          hi = glm::max(hi, glm::vec2(p));
        }
      }
      ASSERT_GT(colliders, 0) << path;
      // The box round the collider as the camera sees it (a little generous for a turned piece).
      const float mm = Millimetres(std::min(hi.x - lo.x, hi.y - lo.y));
      EXPECT_GE(mm, kMinMillimetres) << path;
      std::printf("%s %s: %.1f mm\n", c.scene, path, mm);
    }
  }
}
