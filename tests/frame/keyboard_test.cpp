// Keyboard play on the desktop: Space presses a booth's one control, the arrows drag the aim, through the
// same press path as a finger, in the real booth scenes.
#include "frame/key_press.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../common/booth_scene.h"

#include <functional>

#include "booths/aiming/boxing.h"
#include "booths/aiming/hole_cursor.h"
#include "booths/aiming/penalty.h"
#include "booths/aiming/shooting_gallery.h"
#include "booths/aiming/tin_can_alley.h"
#include "booths/aiming/whack_a_mole.h"
#include "booths/throwing/camel_race.h"
#include "booths/throwing/machine_button.h"
#include "booths/throwing/push_button.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"

using namespace jp;

namespace {

class Keyboard : public test::BoothScene {
public:
  void TearDown() override {
    Input::Reset();
    BoothScene::TearDown();
  }
  void Enter(const char* scene, const char* booth) { BoothScene::Enter(scene, booth, 30); }
};

float CapY(Component* button, const Ref<GameObject>& cap) {
  return cap ? cap->transform().localPosition().y : button->transform().localPosition().y;
}

}  // namespace

TEST_F(Keyboard, SpacePressesTheBoothsOneControlAndLetsGoWithTheKey) {
  struct Case {
    const char* scene;
    const char* booth;
    std::function<float(Keyboard&)> read;  // a reading that moves when the control is pressed
    bool onRelease;                        // an interface button acts when let go, a machine's when pressed
  } cases[] = {
      {"Dardos", "dardos", [](Keyboard& t) { auto* b = t.Find<PushButton>(); return CapY(b, b->cap); }, false},
      {"Skeeball", "skeeball", [](Keyboard& t) { auto* b = t.Find<MachineButton>(); return CapY(b, b->cap); }, false},
      {"Boxing", "boxeo", [](Keyboard& t) { return float(int(t.Find<Ctrl_JuegoBoxeo>()->phase())); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Enter(c.scene, c.booth);
    const float before = c.read(*this);
    Input::SetKey(Key::Space, true);
    Frames(3);
    if (!c.onRelease) {
      EXPECT_NE(c.read(*this), before) << "the key pressed the control";
    }
    EXPECT_TRUE(Input::GetMouseButton()) << "held like a finger";
    Input::SetKey(Key::Space, false);
    Frames(2);
    EXPECT_FALSE(Input::GetMouseButton()) << "let go with the key";
    if (c.onRelease) {
      EXPECT_NE(c.read(*this), before) << "the key clicked the control";
    }
  }
}

TEST_F(Keyboard, TheArrowsTurnTheAimAndATouchInProgressWins) {
  struct Case {
    const char* scene;
    const char* booth;
    std::function<Camera*(Keyboard&)> camera;
  } cases[] = {
      {"Disparos", "disparo", [](Keyboard& t) { return t.Find<Ctrl_JuegoDisparos>()->camara.get(); }},
      {"Tarros", "tarros", [](Keyboard& t) { return t.Find<Ctrl_JuegoTarros>()->camara.get(); }},
  };
  auto yaw = [](Camera* c) {
    float y = c->transform().localEulerAngles().y;
    return y > 180 ? y - 360 : y;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Enter(c.scene, c.booth);
    Camera* cam = c.camera(*this);
    ASSERT_NE(cam, nullptr);
    for (auto [key, sign] : {std::pair{Key::Left, -1.0f}, std::pair{Key::Right, 1.0f}}) {
      const float from = yaw(cam);
      Input::SetKey(key, true);
      Frames(20);
      Input::SetKey(key, false);
      Frames(90);  // the gallery fires on the release: its shot flies off before the next press
      EXPECT_GT((yaw(cam) - from) * sign, 2.0f) << "turned the way of the arrow";
    }
    // A finger already down keeps the pointer: the arrow does nothing.
    const float before = yaw(cam);
    Input::PointerDown({5, 5});
    Input::SetKey(Key::Left, true);
    Frames(10);
    Input::SetKey(Key::Left, false);
    Input::PointerUp({5, 5});
    Frames(2);
    EXPECT_NEAR(yaw(cam), before, 0.01f);
  }
}

TEST_F(Keyboard, HoldingSpaceWindsUpAKickOrAThrowThatLeavesWithTheKey) {
  struct Case {
    const char* scene;
    const char* booth;
    const char* ball;  // the ball the key flicks
  } cases[] = {{"Portero", "portero", "Ball"}, {"camelRace01", "camellos", "Booth/Ball"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Enter(c.scene, c.booth);
    GameObject* ball = engine.FindPath(c.ball);
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(ball->activeInHierarchy());
    const float rest = ball->transform().position().z;
    Input::SetKey(Key::Space, true);
    Frames(15);
    Input::SetKey(Key::Space, false);
    // How far it went: the camel race's gate may knock the ball back before the 40 frames are up.
    float furthest = 0;
    for (int f = 0; f < 40; ++f) {
      Frames(1);
      furthest = std::max(furthest, std::abs(ball->transform().position().z - rest));
    }
    bool kicked = !ball->activeSelf();  // the penalty spot's ball hides while a clone flies
    for (auto* b : All<Ctrl_BolaPortero>()) kicked = kicked || b->gameObject()->transform().position().z > rest + 1;
    kicked = kicked || furthest > 0.5f;
    EXPECT_TRUE(kicked) << "the ball left the player";
  }
}

TEST_F(Keyboard, TheArrowsRingAHoleAndSpaceHitsTheMoleInIt) {
  Enter("WachAMole", "topos");
  auto* booth = Ctrl_JuegoTopos::Instance.get();
  auto* cursor = Find<HoleCursor>();
  ASSERT_NE(cursor, nullptr);
  booth->StopAllRoutines();  // no waves: the test brings the mole up itself
  for (auto& h : booth->lAgujeros) {
    h->StopAllRoutines();
    h->activo = h->escondiendose = false;
    h->gameObject()->SetActive(false);
  }
  EXPECT_FALSE(cursor->goMarker->activeSelf()) << "no ring for a touch player";
  auto tap = [&](Key k) {
    Input::SetKey(k, true);
    Frames(2);
    Input::SetKey(k, false);
    Frames(2);
  };
  struct Step {
    Key key;
    int marked;  // 0..8, row by row from the front
  } steps[] = {{Key::Left, 3}, {Key::Left, 3}, {Key::Up, 6}, {Key::Up, 6}, {Key::Right, 7}, {Key::Down, 4}, {Key::Down, 1}};
  for (const Step& s : steps) {
    tap(s.key);
    EXPECT_EQ(cursor->Marked(), s.marked);
  }
  EXPECT_TRUE(cursor->goMarker->activeSelf());
  Ctrl_AgujeroTopo* hole = booth->lAgujeros[1].get();
  hole->SetTipo(Ctrl_AgujeroTopo::topo);
  hole->tEsconderse = 100;
  Frames(30);  // up
  const int points = booth->iPuntos;
  tap(Key::Space);
  EXPECT_EQ(booth->iPuntos, points + 1) << "the ringed mole was hit";
}

TEST_F(Keyboard, ReturnClosesTheTutorial) {
  BoothScene::Enter("Dardos", nullptr, 30);  // first time in the booth: the tutorial stops the game
  GameObject* tutorial = engine.FindPath("Hud/Tutorial");
  ASSERT_TRUE(tutorial->activeInHierarchy());
  EXPECT_EQ(Time::timeScale(), 0);
  Input::SetKey(Key::Return, true);
  Frames(2);
  Input::SetKey(Key::Return, false);
  Frames(60);
  EXPECT_FALSE(tutorial->activeInHierarchy());
  EXPECT_EQ(Time::timeScale(), 1);
}
