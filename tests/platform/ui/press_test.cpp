#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "ui_fixture.h"

namespace jp {
namespace {

// Keeps the argument of each call, so comparing the list with {7} checks the number of calls and
// the value at once. The name "Hit" must match onClick.handler, which finds the handler by that
// text.
class Counter : public Component {
public:
  std::vector<int> got;
  void Reflect(Reflector& r) override {
    r.Handler("Hit", [this](int v) { got.push_back(v); });
  }
};

// Stands for the 3D scene's press handling, which comes after the interface.
class SceneStandIn : public Module {
public:
  int presses = 0;
  int pressPriority() const override { return 200; }
  // Claims each press offered to it, so a count of 0 after a tap means that something in the
  // interface took the press first.
  bool HandlePress(glm::vec2) override {
    ++presses;
    return true;
  }
};

class Presses : public UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    scene = engine.AddModule(std::make_unique<SceneStandIn>());
    counter = GameObject::Create("Target")->AddComponent<Counter>();
    button = Rect("Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    // The Image gives the button a surface to press: RaycastInterface answers with the Image it
    // hits, not with the Button.
    button->AddComponent<Image>();
    auto* b = button->AddComponent<Button>();
    b->onClick.target = counter;
    b->onClick.handler = "Hit";
    b->onClick.arg = 7;
    // One frame is run before a test asks for the button's rectangle.
    Frame();
  }
  glm::vec2 Centre(GameObject* o) { return o->GetComponent<RectTransform>()->screenRect().center(); }
  // Press at a, release at b one frame later, then one more frame.
  void Tap(glm::vec2 a, glm::vec2 b) {
    pointer->steps.push_back([a] { Input::PointerDown(a); });
    pointer->steps.push_back([b] { Input::PointerUp(b); });
    Frame();
    Frame();
    Frame();
  }

  SceneStandIn* scene = nullptr;
  Counter* counter = nullptr;
  GameObject* button = nullptr;
};

TEST_F(Presses, ATapOnAButtonCallsItsHandlerOnceWithItsArgument) {
  pointer->steps.push_back([&] { Input::PointerDown(Centre(button)); });
  Frame();
  // Checked between the two steps: the press alone marks the button as pressed but calls nothing.
  EXPECT_TRUE(button->GetComponent<Button>()->pressed());
  EXPECT_TRUE(counter->got.empty()) << "a button fires on release, as on a phone";
  pointer->steps.push_back([&] { Input::PointerUp(Centre(button)); });
  Frame();
  EXPECT_EQ(counter->got, std::vector<int>{7});
  EXPECT_FALSE(button->GetComponent<Button>()->pressed());
  EXPECT_EQ(scene->presses, 0);
}

TEST_F(Presses, NoClickWhenReleasedElsewhereOrNotInteractable) {
  Tap(Centre(button), {5, 5});
  EXPECT_TRUE(counter->got.empty());
  button->GetComponent<Button>()->interactable = false;
  Tap(Centre(button), Centre(button));
  EXPECT_TRUE(counter->got.empty());
  EXPECT_EQ(scene->presses, 0) << "a greyed-out button still covers the scene";
  // The group sits on the canvas above the button. The button's own flag is set back to true
  // below, so the group alone must be what stops the click.
  auto* group = canvas->AddComponent<CanvasGroup>();
  button->GetComponent<Button>()->interactable = true;
  group->interactable = false;
  Tap(Centre(button), Centre(button));
  EXPECT_TRUE(counter->got.empty());
}

TEST_F(Presses, TheTopmostTargetTakesThePressAndPanelsBlockTheScene) {
  // A full-screen panel drawn after the button covers it.
  GameObject* panel = Rect("Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Anchored from corner to corner with no extra size, the panel fills the screen, and its Image
  // takes presses although it has no Button.
  Image* panelImage = panel->AddComponent<Image>();
  EXPECT_EQ(RaycastInterface(Centre(button)), panelImage);
  Tap(Centre(button), Centre(button));
  EXPECT_TRUE(counter->got.empty());
  EXPECT_EQ(scene->presses, 0);

  struct Case {
    const char* what;
    std::function<void()> change;
    bool reachesButton, reachesScene;
  };
  // The cases run in order and each builds on the state the last one left. In the second, the
  // panel is still no raycast target, so with the button hidden as well nothing is left to stop
  // the press before the scene.
  const Case cases[] = {
      {"panel not a raycast target", [&] { panelImage->raycastTarget = false; }, true, false},
      {"press outside the button", [&] { button->SetActive(false); }, false, true},
      {"group lets presses through", [&] {
         // The panel is made a target again first, so that the group's flag is the only thing that
         // lets the press through.
         panelImage->raycastTarget = true;
         button->SetActive(true);
         panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
       }, true, false},
      {"panel inactive", [&] { panel->SetActive(false); }, true, false},
  };
  for (const Case& c : cases) {
    c.change();
    // Both records are cleared for each case, or a hit from an earlier one would count again.
    counter->got.clear();
    scene->presses = 0;
    Tap(Centre(button), Centre(button));
    EXPECT_EQ(!counter->got.empty(), c.reachesButton) << c.what;
    EXPECT_EQ(scene->presses > 0, c.reachesScene) << c.what;
  }
}

// A pause button: its click stops the game's time.
class Pauser : public Component {
public:
  void Reflect(Reflector& r) override {
    r.Handler("Pause", [] { Time::SetTimeScale(0); });
  }
};

// The same press and release, delivered by an input backend polled before the interface (a window) or
// after it (a session script, a replay), must play the same: a replay runs its input through the latter.
class ReleaseOrder : public UiFixture, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    // Set before the fixture's own SetUp, so that the choice is already in place when that runs.
    pointerAfterInterface = GetParam();
    UiFixture::SetUp();
  }
};

TEST_P(ReleaseOrder, AReleaseActsAtTheEndOfItsFrameWhicheverBackendDeliveredIt) {
  auto* pauser = GameObject::Create("Pauser")->AddComponent<Pauser>();
  GameObject* button = Rect("PauseButton", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
  button->AddComponent<Image>();
  auto* b = button->AddComponent<Button>();
  b->onClick.target = pauser;
  b->onClick.handler = "Pause";
  Frame();
  const glm::vec2 centre = button->GetComponent<RectTransform>()->screenRect().center();
  pointer->steps.push_back([centre] { Input::PointerDown(centre); });
  pointer->steps.push_back([centre] { Input::PointerUp(centre); });
  Frame();
  // Scaled time once the press frame is over. The release frame adds 1/60 at scale 1 and the frame
  // after it adds 0, so the difference is 1/60 at both checks below.
  const double pressed = engine.scaledTime;
  Frame();
  EXPECT_DOUBLE_EQ(engine.scaledTime - pressed, 1.0 / 60) << "the frame of the release runs at the old time scale";
  EXPECT_EQ(Time::timeScale(), 0.0f) << "the button acted in that frame";
  Frame();
  EXPECT_DOUBLE_EQ(engine.scaledTime - pressed, 1.0 / 60) << "time stands still from the next frame on";
}

INSTANTIATE_TEST_SUITE_P(Backends, ReleaseOrder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "PolledAfterTheInterface" : "PolledBeforeTheInterface";
                         });

// Above a banner's strip the interface is narrower than the screen and the 3D view shows beside it: there
// presses reach the scene, except under a panel's dimmer, which holds the view beside it too.
TEST_F(Presses, BesideANarrowedInterfacePressesReachTheSceneUnlessADimmerShows) {
  Screen::ReserveBottomStrip(170.0f / 2436.0f);
  Frame();
  // Without a strip beside the interface, the two points below would lie off the screen and the
  // test would prove nothing.
  ASSERT_GT(Screen::areaOrigin().x, 0);
  // Positions count from the interface's own left edge, so -3 and width + 3 lie three units
  // outside it on either side, at mid-height.
  const glm::vec2 left(-3, float(Screen::height()) / 2), right(float(Screen::width()) + 3, float(Screen::height()) / 2);
  Tap(left, left);
  Tap(right, right);
  EXPECT_EQ(scene->presses, 2);
  GameObject* dimmer = Rect("Dimmer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  dimmer->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
  Frame();
  Tap(left, left);
  Tap(right, right);
  // The count stays at the 2 from before the dimmer, so neither new press got through.
  EXPECT_EQ(scene->presses, 2) << "pressed beneath the dimmer";
  // The reserved strip is static state that outlasts this fixture, so it is given back for later
  // tests.
  Screen::ReserveBottomStrip(0);
}

}  // namespace
}  // namespace jp
