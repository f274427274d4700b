/*
 * Tests a check that judges clips by their keys alone, against the scale and place the object has
 * at rest; no frame is run. One helper builds the object and collects the errors and warnings,
 * another writes a button press around given scale keys. The tables then pair clips with the
 * number of findings expected.
 */
#include "platform/anim/clip_check.h"

#include "anim_test_util.h"

namespace jp {
namespace {

// One object scaled and placed as a scene would, with an animator that has not run yet.
struct Made {
  GameObject* root;
  std::vector<std::string> errors, warnings;
};

Made Check(const std::string& text, glm::vec3 scale = glm::vec3(1), glm::vec3 position = glm::vec3(0)) {
  Made m;
  m.root = GameObject::Create("Button");
  m.root->SetActive(false);
  // Scale and position must be set before the check, which takes them as the resting values that
  // the clips are compared with.
  m.root->transform().SetLocalScale(scale);
  m.root->transform().SetLocalPosition(position);
  m.root->AddComponent<Animator>()->controller = test::Controller(text);
  CheckAnimatorClips(m.root, "test.scene.json", m.errors, m.warnings);
  return m;
}

// Rest has no tracks, so nothing puts the scale back after Press returns to it: whatever the last
// key writes stays on the object.
std::string Press(const std::string& keys) {
  return R"({"default": "Rest", "states": [{"name": "Rest", "length": 1},
    {"name": "Press", "length": 0.3, "tracks": [{"property": "scale", "keys": )" + keys + R"(}],
     "transitions": [{"to": "Rest", "exitTime": 1}]}], "anyState": [{"to": "Press", "trigger": "press"}]})";
}

TEST(ClipCheck, RefusesATrackThatSwitchesItsObjectOffBeforeItsClipHasPlayed) {
  // A track holds its first key's value before that key too. With a single false at 0.45 the
  // object would be off from time 0 and its clip would never play. A true key at 0 prevents that,
  // and a lone false at 0 is accepted as a plain switch-off.
  struct Case { const char* keys; bool refused; } cases[] = {
      {"[[0.45, false]]", true}, {"[[0, true], [0.45, false]]", false}, {"[[0, false]]", false},
      {"[[0.2, true]]", false}};
  Engine engine;
  for (auto c : cases) {
    Made m = Check(std::string(R"({"states": [{"name": "Out", "tracks": [{"property": "active", "keys": )") +
                   c.keys + "}]}]}");
    EXPECT_EQ(m.errors.size(), c.refused ? 1u : 0u) << c.keys;
    if (!m.errors.empty()) {
      EXPECT_NE(m.errors[0].find("test.scene.json"), std::string::npos);
      EXPECT_NE(m.errors[0].find("\"Out\""), std::string::npos) << m.errors[0];
    }
    EXPECT_TRUE(m.warnings.empty()) << c.keys;
  }
}

TEST(ClipCheck, WarnsWhenAClipSwellsAnObjectOrLeavesItFarFromItsRestingScaleOrPlace) {
  Engine engine;
  const glm::vec3 button(0.5f, 0.1f, 0.5f);
  struct Case { std::string text; glm::vec3 scale; size_t warnings; } cases[] = {
      // Absolute keys written for an object of scale 1: it swells and stays swollen.
      {Press("[[0, [1, 1, 1]], [0.1, [1.05, 0.5, 1.05]], [0.3, [1, 1, 1]]]"), button, 2},
      {Press("[[0, [0.5, 0.1, 0.5]], [0.1, [0.52, 0.05, 0.52]], [0.3, [0.5, 0.1, 0.5]]]"), button, 0},
      {Press("[[0, [1, 1, 1]], [0.1, [1.05, 0.5, 1.05]], [0.3, [1, 1, 1]]]"), glm::vec3(1), 0},
      // A pop-in from small is fine.
      {Press("[[0, [0.2, 0.2, 1]], [0.3, [1, 1, 1]]]"), glm::vec3(1), 0},
      // A slide away that switches the object off may end anywhere; one that stays there may not.
      {R"({"states": [{"name": "Rest"}, {"name": "Away", "tracks": [
          {"property": "position.y", "keys": [[0, 0], [0.4, 700]]},
          {"property": "active", "keys": [[0, true], [0.4, false]]}],
          "transitions": [{"to": "Rest", "exitTime": 1}]}]})", glm::vec3(1), 0},
      {R"({"states": [{"name": "Rest"}, {"name": "Away", "tracks": [
          {"property": "position.y", "keys": [[0, 0], [0.4, 700]]}],
          "transitions": [{"to": "Rest", "exitTime": 1}]}]})", glm::vec3(1), 1},
  };
  for (auto& c : cases) {
    // No position is passed, so the object rests at the origin and both slides end 700 units from
    // it.
    Made m = Check(c.text, c.scale);
    EXPECT_EQ(m.warnings.size(), c.warnings) << c.text;
    EXPECT_TRUE(m.errors.empty()) << c.text;
  }
}

}  // namespace
}  // namespace jp
