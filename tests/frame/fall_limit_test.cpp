#include "frame/fall_limit.h"

#include <gtest/gtest.h>

#include "../common/fingers.h"
#include "../common/headless_game.h"

#include <algorithm>
#include <string>
#include <vector>

#include "booths/throwing/skee_ball.h"
#include "frame/juego.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/storage/prefs.h"

using namespace jp;

namespace {
using Finger = jp::test::StrokeFinger;

// Every booth of the build table, in the order of the booth enumeration; those not shipped yet are skipped.
const char* const kBooths[] = {"Dardos", "Boxing", "Skeeball", "Disparos", "Tarros", "Portero", "camelRace01", "WachAMole"};
const char* const kTutorials[] = {"tuto_dardos", "tuto_boxeo",   "tuto_skeeball", "tuto_disparo",
                                  "tuto_tarros", "tuto_portero", "tuto_camellos", "tuto_topos"};

class FallLimitSoak : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    jp::test::StartHeadlessServices();
    std::string err;
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
    jp::test::InstallHeadlessBackends(engine, loader);
    finger = engine.AddModule(std::make_unique<Finger>());
    for (const char* t : kTutorials) SecurePrefs::SetInt(t, 1);
  }
  void TearDown() override { jp::test::StopHeadlessServices(); }

  template <class T>
  std::vector<T*> All() {
    std::vector<T*> out;
    for (Component* c : engine.allComponents())
      if (auto* t = dynamic_cast<T*>(c); t && t->isActiveAndEnabled() && !t->gameObject()->destroying())
        out.push_back(t);
    return out;
  }
  // A random stroke or tap: anywhere on the screen, or from something that takes presses.
  void RandomTouch() {
    glm::vec2 size(Screen::width(), Screen::height());
    glm::vec2 from(Random::Range(0.0f, size.x), Random::Range(0.0f, size.y));
    if (int pick = Random::Range(0, 3); pick < 2) {
      // Half of these from what can be thrown (the waiting balls carry bodies), half from anything solid.
      std::vector<Component*> colliders;
      if (pick == 0)
        for (Rigidbody* rb : All<Rigidbody>()) colliders.push_back(rb);
      if (colliders.empty())
        for (Collider* c : All<Collider>()) colliders.push_back(c);
      if (!colliders.empty())
        for (auto& m : engine.modules())
          if (auto p = m->ScreenPointOf(colliders[size_t(Random::Range(0, int(colliders.size())))]->gameObject())) {
            from = *p;
            break;
          }
    }
    glm::vec2 to = from + glm::vec2(Random::Range(-1.0f, 1.0f), Random::Range(-0.5f, 2.0f)) * Screen::dpi();
    finger->next = Finger::Stroke{from, Random::Range(0, 4) == 0 ? from : to, Random::Range(1, 10)};
  }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  Finger* finger = nullptr;
};
}  // namespace

// Ten minutes of a random player and of the booth standing after its end: every body the world moves stays
// above the scene's kill depth (it is removed as it passes it), and a booth with such bodies has one.
TEST_P(FallLimitSoak, NoBodyFallsForeverInARandomGame) {
  const char* scene = kBooths[GetParam()];
  int index = SceneManager::BuildIndexOf(scene);
  if (index < 0 || !SceneManager::IsShipped(index)) GTEST_SKIP() << scene << " has not shipped";
  Random::InitState(uint64_t(7 + GetParam()));
  std::string err;
  ASSERT_TRUE(engine.LoadSceneNow(index, err)) << err;
  const double frame = 1.0 / 15;
  engine.Frame(frame);
  auto booths = All<Juego>();
  ASSERT_FALSE(booths.empty()) << scene;
  // A random press may leave the booth (the pause panel's Home, say): then no more presses.
  Ref<Juego> booth(booths[0]);
  // A kill depth far below everything solid would let bodies fall for a long time before going.
  float floor = 1e9f;
  for (Collider* c : All<Collider>())
    if (!c->attachedRigidbody() && !c->isTrigger) floor = std::min(floor, c->bounds().center.y - c->bounds().size.y / 2);
  // The skee-ball booth resolves a ball that has left its lane itself, at a fall-out depth far under the
  // lane; the kill depth may stand under that one.
  for (auto* b : All<Ctrl_PelotaSkeeBall>())
    if (Transform* p = b->transform().parent())
      floor = std::min(floor, p->TransformPoint({0, Ctrl_PelotaSkeeBall::kFallOutDepth, 0}).y);
  for (FallLimit* l : All<FallLimit>()) EXPECT_GE(l->killDepth, floor - 10) << scene;
  int moved = 0;
  float lowest = 1e9f;
  for (int f = 0; f < int(600 / frame); ++f) {
    if (booth && !booth->terminando && !finger->busy() && f % 4 == 0) RandomTouch();
    engine.Frame(frame);
    if (f % 8) continue;
    auto limits = All<FallLimit>();
    for (Rigidbody* rb : All<Rigidbody>()) {
      if (!rb->simulated()) continue;
      ++moved;
      lowest = std::min(lowest, rb->transform().position().y);
      ASSERT_FALSE(limits.empty()) << scene << ": bodies move but nothing removes those that fall";
      ASSERT_GE(rb->transform().position().y, limits[0]->killDepth)
          << scene << ": " << rb->gameObject()->Path() << " below the kill depth at " << f * frame << " s";
    }
  }
  std::printf("%s: %d body checks, lowest at %.1f m\n", scene, moved, moved ? lowest : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Booths, FallLimitSoak, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kBooths[i.param]); });
