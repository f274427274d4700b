/*
 * Checks how a JSON session script becomes events and how those events reach the game as pointer
 * and key input. The first tests call ParseScript alone, for accepted forms and for error
 * messages. The others go through ScriptedRun::Run, which parses a script, plays it through a
 * ScriptedInput module in a headless engine and lets a Watcher write down what Input reports in
 * each frame. Fake locator modules stand in for the interface and the scene when an event names an
 * object by path.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/input/install.h"
#include "platform/input/scripted_input.h"

namespace jp {
namespace {

using json = nlohmann::json;

TEST(ParseScript, ReadsEveryFormInTimeOrder) {
  json j = json::parse(R"([
    {"at": 4, "key": "Space", "hold": 1.0},
    {"at": 1.5, "tap": [100, 200]},
    {"at": 2, "press": "#Hud/Ok"},
    {"at": 2.1, "release": true},
    {"at": 3, "drag": {"from": "#Ball", "to": [500, 900], "seconds": 0.5}}
  ])");
  std::vector<ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(ParseScript(j, ev, error)) << error;
  ASSERT_EQ(ev.size(), 5u);
  // Sorted by time, not by place in the text: the tap at 1.5 is written second but comes first,
  // and the key at 4 is written first but comes last.
  EXPECT_EQ(ev[0].kind, ScriptEvent::Kind::Tap);
  EXPECT_EQ(ev[0].point, glm::dvec2(100, 200));
  EXPECT_EQ(ev[1].kind, ScriptEvent::Kind::Press);
  EXPECT_EQ(ev[1].path, "#Hud/Ok");
  EXPECT_EQ(ev[2].kind, ScriptEvent::Kind::Release);
  EXPECT_EQ(ev[3].kind, ScriptEvent::Kind::Drag);
  // The start of a drag goes into the same fields as the target of a tap or press, a path here;
  // its end has a field of its own.
  EXPECT_EQ(ev[3].path, "#Ball");
  EXPECT_EQ(ev[3].to, glm::dvec2(500, 900));
  EXPECT_DOUBLE_EQ(ev[3].seconds, 0.5);
  EXPECT_EQ(ev[4].kind, ScriptEvent::Kind::Key);
  EXPECT_EQ(ev[4].key, Key::Space);
  EXPECT_DOUBLE_EQ(ev[4].at, 4);
}

// Each script is valid JSON, so the refusal comes from ParseScript. Events are counted from 0, and
// the expected text need only be part of the message.
TEST(ParseScript, RefusesBadEventsNamingIndexAndProblem) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {R"({"at": 1})", "a script is a list of events"},
      {R"([{"tap": [1, 2]}])", "script event 0: \"at\" must be a number of seconds"},
      {R"([{"at": 1, "tap": [1, 2]}, {"at": -1, "tap": [1, 2]}])", "script event 1: \"at\""},
      {R"([{"at": 1}])", "script event 0: no action"},
      {R"([{"at": 1, "tap": [1, 2], "press": [1, 2]}])", "one action per event"},
      {R"([{"at": 1, "tap": [1]}])", "\"tap\": expected a point [x, y] or an object path"},
      {R"([{"at": 1, "tap": "Hud/Ok"}])", "starts with '#'"},
      {R"([{"at": 1, "release": false}])", "\"release\" must be true"},
      {R"([{"at": 1, "drag": {"from": [0, 0]}}])", "\"drag\" needs"},
      {R"([{"at": 1, "drag": {"from": [0, 0], "to": "X"}}])", "\"drag\".\"to\": an object path starts with '#'"},
      {R"([{"at": 1, "drag": {"from": [0, 0], "to": 5}}])", "\"drag\".\"to\": expected a point"},
      {R"([{"at": 1, "drag": {"from": [0, 0], "to": [1, 1], "secs": 1}}])", "unknown member \"secs\" in \"drag\""},
      {R"([{"at": 1, "key": "Shift", "hold": 1}])", "unknown key \"Shift\""},
      {R"([{"at": 1, "key": "W"}])", "\"hold\" must be a number"},
      {R"([{"at": 1, "tap": [1, 2], "hold": 1}])", "unknown member \"hold\" in a \"tap\" event"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(ParseScript(json::parse(c.script), ev, error)) << c.script;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.script << "\n  got: " << error;
    // Nothing is handed out from a refused script, not even the good first event of the case whose
    // second has a negative time.
    EXPECT_TRUE(ev.empty());
  }
}

// Records the pointer and a key as the game sees them, frame by frame.
class Watcher : public Component {
public:
  std::vector<std::string> log;
  // Writes one line per frame, such as "4: down held 375,812". The frame of a press shows both
  // down and held, the frame of a release shows up without held.
  void Update() override {
    std::string s = std::to_string(Time::frameCount()) + ":";
    if (Input::GetMouseButtonDown()) s += " down";
    if (Input::GetMouseButtonUp()) s += " up";
    if (Input::GetMouseButton()) s += " held";
    if (Input::GetKey(Key::Space)) s += " space";
    glm::vec2 p = Input::mousePosition();
    // Rounded to whole pixels, so a position partway along a drag, such as 13.33, reads 13.
    s += " " + std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y)));
    log.push_back(s);
  }
};

// Answers for one object, as the interface or the camera would.
class FakeLocator : public Module {
public:
  GameObject* target = nullptr;
  glm::vec2 point{0.0f};
  int priority = 100;
  int pressPriority() const override { return priority; }
  std::optional<glm::vec2> ScreenPointOf(GameObject* o) override {
    // An empty answer means that this module does not know the object; when no module knows it,
    // the event ends in a "no object at" message.
    return o == target ? std::optional<glm::vec2>(point) : std::nullopt;
  }
};

class ScriptedRun : public ::testing::Test {
protected:
  void Run(const char* script, int frames) {
    Debug::SetEcho(false);
    RunOptions o;
    o.headless = true;
    // Scripts give points in reference pixels, which are scaled to this window: (1125, 2436)
    // arrives as (375, 812).
    o.windowWidth = 375;
    o.windowHeight = 812;  // a third of the reference size
    InstallInput(engine, o);
    std::vector<ScriptEvent> ev;
    std::string error;
    ASSERT_TRUE(ParseScript(json::parse(script), ev, error)) << error;
    engine.AddModule(std::make_unique<ScriptedInput>(ev));
    auto* scene = engine.AddModule(std::make_unique<FakeLocator>());
    // Added before the other locator but with the higher number, so that order of adding and
    // priority disagree. Both know the same object, and the point that arrives tells which was
    // asked first: (30, 40) means the lower number won.
    scene->priority = 200;
    scene->point = {1, 1};
    auto* ui = engine.AddModule(std::make_unique<FakeLocator>());
    GameObject* target = GameObject::Create("Hud");
    GameObject::Create("Ok", target);
    ui->target = scene->target = target->Find("Ok");
    ui->point = {30, 40};
    watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
    for (int i = 0; i < frames; ++i) engine.Frame(1.0 / 60);
  }
  Engine engine;
  Watcher* watcher = nullptr;
};

TEST_F(ScriptedRun, TapPressesThenReleasesOneFrameLater) {
  // Frame n starts at real time (n - 1) / 60.
  Run(R"([{"at": 0.05, "tap": [1125, 2436]}])", 6);
  // Time 0.05 is 3/60, the start of frame 4, so the press shows there. After the release the
  // pointer stays where it was.
  EXPECT_EQ(watcher->log, (std::vector<std::string>{"1: 0,0", "2: 0,0", "3: 0,0", "4: down held 375,812",
                                                    "5: up 375,812", "6: 375,812"}));
}

TEST_F(ScriptedRun, APathGoesToTheFirstModuleByPressPriority) {
  Run(R"([{"at": 0.02, "press": "#Hud/Ok"}, {"at": 0.04, "release": true}, {"at": 0.05, "tap": "#Nowhere"}])", 5);
  // An event waits for the first frame that starts at or after its time: 0.02 lies between frame 2
  // (0.0167) and frame 3 (0.0333), so the press shows in frame 3, and the release due at 0.04
  // shows in frame 4. The tap on a missing object leaves no trace in the input.
  EXPECT_EQ(watcher->log, (std::vector<std::string>{"1: 0,0", "2: 0,0", "3: down held 30,40", "4: up 30,40", "5: 30,40"}));
  EXPECT_NE(Debug::Lines().back().find("script event 2: no object at #Nowhere"), std::string::npos);
}

// The frame that reaches the end point is also the one that lets go, so frame 6 shows up at 75 and
// not held. The key is still down in frame 4, as only 1/60 s has passed since frame 3, less than
// its hold of 0.02.
TEST_F(ScriptedRun, DragMovesLinearlyAndKeysAreHeld) {
  Run(R"([{"at": 0.02, "drag": {"from": [0, 0], "to": [225, 0], "seconds": 0.05}},
          {"at": 0.03, "key": "Space", "hold": 0.02}])", 7);
  // Both begin in frame 3 (2/60 s); the drag of 75 px lasts 3 frames, the key is held for 2.
  EXPECT_EQ(watcher->log, (std::vector<std::string>{"1: 0,0", "2: 0,0", "3: down held space 0,0",
                                                    "4: held space 25,0", "5: held 50,0", "6: up 75,0", "7: 75,0"}));
}

// A locator's point is already in window pixels and is not scaled: thirds of (30, 40) give (10,
// 13) and (20, 27) after rounding. The second drag is due in frame 7, and although its start is a
// valid point, the missing end keeps it from pressing or moving the pointer.
TEST_F(ScriptedRun, ADragEndsWhereItsTargetObjectShowsAndOneWithoutItPressesNothing) {
  Run(R"([{"at": 0.02, "drag": {"from": [0, 0], "to": "#Hud/Ok", "seconds": 0.05}},
          {"at": 0.1, "drag": {"from": [0, 0], "to": "#Nowhere", "seconds": 0.05}}])", 9);
  // The object shows at (30, 40) pixels: the drag slides there over 3 frames and lets go on it.
  EXPECT_EQ(watcher->log, (std::vector<std::string>{"1: 0,0", "2: 0,0", "3: down held 0,0", "4: held 10,13",
                                                    "5: held 20,27", "6: up 30,40", "7: 30,40", "8: 30,40", "9: 30,40"}));
  EXPECT_NE(Debug::Lines().back().find("script event 1: no object at #Nowhere"), std::string::npos);
}

}  // namespace
}  // namespace jp
