/*
 * Loads scenes from fixture files into an Engine and checks the objects, fields and references
 * that come out. One good scene is examined in detail, a second load shows what survives a scene
 * change, and broken files must be refused with a message that points at the fault. The loader is
 * installed in the engine and reads its build table before each test, so scenes can then be
 * requested by build index or by name.
 */
#include "platform/scene_io/scene_loader.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/debug.h"

using namespace jp;
using namespace jp::test;

namespace {
class SceneFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Debug::SetEcho(false);
    RegisterTestTypes();
    // The call log is not a member of the fixture, so entries from an earlier test in the same
    // process could otherwise sit at the front, where the first test expects booth.Awake.
    Calls().clear();
    loader.Install(engine);
    std::string err;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
    // build table.
    ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
  }
  Engine engine;
  SceneLoader loader{JP_FIXTURE};
};
}  // namespace

TEST_F(SceneFiles, BuildsObjectsFieldsReferencesAndPrefabInstances) {
  std::string err;
  ASSERT_TRUE(engine.LoadSceneNow(0, err)) << err;
  GameObject* booth = engine.FindPath("Booth");
  ASSERT_NE(booth, nullptr);
  EXPECT_EQ(booth->tag(), "GameController");
  EXPECT_NEAR(booth->transform().localEulerAngles().y, 90, 1e-3);
  auto* h = booth->GetComponent<Holder>();
  GameObject* panel = engine.FindPath("Hud/Panel");
  EXPECT_EQ(h->count, 5);
  EXPECT_FLOAT_EQ(h->speed, 1.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->offset, glm::vec3(1, 2, 3));
  // An alpha of 128 out of 255 is about 0.502: the component holds a fraction, not a byte.
  EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(h->target.get(), panel);
  EXPECT_EQ(h->peer.get(), panel->GetComponent<Holder>());
  ASSERT_EQ(h->list.size(), 2u);
  EXPECT_EQ(h->list[1].get(), panel);
  EXPECT_TRUE(h->onDone.Invoke());
  EXPECT_EQ(panel->GetComponent<Holder>()->count, 9);
  EXPECT_FALSE(panel->activeSelf());

  // Each prefab instance points at its own parts; the scene's overrides apply to one instance only.
  GameObject* w1 = engine.FindPath("W1");
  GameObject* w2 = engine.FindPath("W2");
  ASSERT_TRUE(w1 && w2);
  auto* h1 = w1->GetComponent<Holder>();
  auto* h2 = w2->GetComponent<Holder>();
  // W1 carries the overridden count 4 while W2 keeps 3. An override written into data shared by
  // both instances would make the second check fail.
  EXPECT_EQ(h1->count, 4);
  EXPECT_EQ(h2->count, 3);
  // Both instances have a child called Knob, so pointers are compared, not names. The reference is
  // checked downwards here and from the child back up to its root below.
  EXPECT_EQ(h1->target.get(), w1->Find("Knob"));
  EXPECT_EQ(h2->target.get(), w2->Find("Knob"));
  EXPECT_EQ(w1->Find("Knob")->GetComponent<Holder>()->target.get(), w1);
  EXPECT_EQ(h1->list[0].get(), booth);
  EXPECT_FALSE(w1->Find("Knob")->activeSelf());
  EXPECT_EQ(w1->Find("Knob")->GetComponent<Holder>()->label, "turned");
  EXPECT_EQ(w2->Find("Knob")->GetComponent<Holder>()->label, "knob");
  EXPECT_NE(w2->Find("Extra"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Good");
  EXPECT_EQ(Calls().front(), "booth.Awake");
}

TEST_F(SceneFiles, LoadingReplacesTheSceneButKeepsPersistentObjects) {
  std::string err;
  ASSERT_TRUE(engine.LoadSceneNow(0, err)) << err;
  SceneManager::DontDestroyOnLoad(engine.FindPath("Hud"));
  int loaded = 0;
  // Adding the build index checks the number of notices and the scene together: one notice for
  // index 1 gives 1, a repeated one would give 2.
  SceneManager::sceneLoaded().Subscribe([&](const SceneInfo& s) { loaded += s.buildIndex; });
  SceneManager::LoadScene("Second");
  EXPECT_NE(engine.FindPath("Booth"), nullptr);  // loads wait for the end of the frame
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.FindPath("Booth"), nullptr);
  EXPECT_NE(engine.FindPath("Hud"), nullptr);
  EXPECT_NE(engine.FindPath("Other"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(SceneManager::IsShipped(2));
  SceneManager::LoadScene("Later");  // refused: not shipped
  // The frame gives a wrongly queued load its chance to take effect before the index is read
  // again.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

TEST_F(SceneFiles, BadFilesAreRefusedWithFileObjectComponentAndField) {
  struct Case {
    const char* file;
    std::vector<std::string> mentions;
  } cases[] = {
      {"bad/unknown_type.scene.json", {"bad/unknown_type.scene.json", "object \"A/B\"", "unknown component type \"Nope\""}},
      {"bad/unknown_field.scene.json", {"object \"A\"", "component Holder", "field \"cuont\"", "unknown field"}},
      {"bad/wrong_type.scene.json", {"field \"count\"", "expected int"}},
      {"bad/nowhere.scene.json", {"field \"target\"", "\"#Hud/Missing\" leads nowhere"}},
      {"bad/syntax.scene.json", {"syntax error", "line 3"}},
      {"bad/wrong_component.scene.json", {"field \"peer\"", "no component"}},
      {"bad/bad_override.scene.json", {"no object \"Knob/Gone\""}},
      {"bad/bad_handler.scene.json", {"field \"onDone\"", "no handler \"Fly\""}},
      {"bad/list_item.scene.json", {"field \"list\"", "[1]"}},
      {"bad/overflow.scene.json", {"bad/overflow.scene.json", "line 1", "1e999", "field \"count\""}},
  };
  auto visibleRoots = [&] {
    size_t n = 0;
    for (auto& r : engine.roots()) n += !r->hidden();
    return n;
  };
  for (auto& c : cases) {
    // Counted afresh for each file, so objects left behind by one case are not blamed on the next.
    size_t before = visibleRoots();
    std::string err;
    EXPECT_FALSE(engine.LoadSceneEntry({"bad", c.file}, -1, err)) << c.file;
    for (auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << c.file << ": " << err << " lacks " << m;
    EXPECT_EQ(visibleRoots(), before) << c.file << " left objects behind";
  }
}

TEST_F(SceneFiles, CheckAllNamesEveryBadFile) {
  std::vector<std::string> errors;
  EXPECT_FALSE(loader.CheckAll(errors));
  // Ten is also the number of files in the table above, so checking has to go on after the first
  // failure. A new broken fixture that CheckAll reaches changes this number.
  EXPECT_EQ(errors.size(), 10u);
}
