/*
 * Covers the step from controller JSON to a usable controller, and the sampling of its tracks,
 * with no engine and no frames. Bad text must be refused with the file name and the place of the
 * mistake; good text must get its missing lengths and parameters filled in. The last test goes
 * through the animator's reflected field, as a scene does, with a file path or an inline object.
 */
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "anim_test_util.h"

namespace jp {
namespace {

TEST(AnimatorController, RefusesBadControllersSayingWhere) {
  struct Case {
    const char* text;
    // Only a fragment of the message, looked for anywhere in it, so the wording around it may
    // change without touching this table.
    const char* message;
  } cases[] = {
      {R"({"states": [)", "parse error"},
      {R"({"states": []})", "at least one state"},
      {R"({"states": [{"name": "A"}], "stats": 1})", "unknown key \"stats\""},
      {R"({"states": [{"name": "A", "transitions": [{"to": "B", "trigger": "out"}]}]})",
       "state \"A\": transition 0: transition to unknown state \"B\""},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})", "needs a trigger, a float condition or an exit time"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A", "float": "v"}]}]})", "needs \"greater\" or \"less\""},
      {R"({"states": [{"name": "A", "tracks": [{"property": "wobble", "keys": [[0, 1]]}]}]})",
       "state \"A\": track 0: unknown property \"wobble\""},
      {R"({"states": [{"name": "A", "tracks": [{"property": "position", "keys": [[0, 1]]}]}]})",
       "key 0: expected 3 value(s)"},
      {R"({"states": [{"name": "A", "tracks": [{"property": "alpha", "keys": [[1, 1], [0, 0]]}]}]})", "in order"},
      {R"({"states": [{"name": "A", "tracks": [{"property": "color", "keys": [[0, "red"]]}]}]})", "expected a colour"},
      {R"({"states": [{"name": "A", "events": [{"time": 1}]}]})", "needs \"time\" and \"handler\""},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "two states named \"A\""},
      {R"({"default": "Z", "states": [{"name": "A"}]})", "\"default\" must name one of the states"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::FromText(c.text, "panel.json", error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the file name.
    EXPECT_EQ(error.rfind("panel.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(AnimatorController, LengthDefaultsToTheLastKeyOrEventAndParametersAreCollected) {
  // The last key is at 0.4 and the last event at 0.6, so the length becomes 0.6. "spare" is
  // declared but not used, while "out" and "other" appear only in transitions; all of them must
  // end up as parameters.
  auto c = test::Controller(R"({"floats": {"velocidad": 1.5}, "triggers": ["spare"], "states": [
      {"name": "A", "tracks": [{"property": "scale.x", "keys": [[0, 1], [0.4, 2]]}],
       "events": [{"time": 0.6, "handler": "X"}],
       "transitions": [{"to": "A", "trigger": "out"}, {"to": "A", "float": "other", "less": 0}]}]})");
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->states[0].length, 0.6f);
  // Lookups return an index, and a negative one means the name is not known.
  EXPECT_GE(c->FindTrigger("spare"), 0);
  EXPECT_GE(c->FindTrigger("out"), 0);
  EXPECT_FLOAT_EQ(c->floatDefaults[size_t(c->FindFloat("velocidad"))], 1.5f);
  // A float that only a condition mentions starts at 0.
  EXPECT_FLOAT_EQ(c->floatDefaults[size_t(c->FindFloat("other"))], 0);
}

TEST(AnimatorController, CurvesInterpolate) {
  AnimTrack t;
  // Keys are held as four values whatever the property; a single number is read from x.
  t.keys = {{0, glm::vec4(0)}, {1, glm::vec4(10)}};
  EXPECT_FLOAT_EQ(t.Sample(0.25f).x, 2.5f);
  // Outside its keys a track holds the nearest one and does not extrapolate: 0 before the first,
  // 10 after the last.
  EXPECT_FLOAT_EQ(t.Sample(-1).x, 0);
  EXPECT_FLOAT_EQ(t.Sample(2).x, 10);
  t.curve = AnimCurve::Smooth;
  // Smooth is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, which is then scaled by the
  // 10 between the keys.
  EXPECT_FLOAT_EQ(t.Sample(0.25f).x, 10 * 0.15625f);
  EXPECT_FLOAT_EQ(t.Sample(0.5f).x, 5);
  t.curve = AnimCurve::Step;
  EXPECT_FLOAT_EQ(t.Sample(0.99f).x, 0);
}

// What the scene loader offers a field reader.
class FakeLoad : public LoadContext {
public:
  std::string root;
  void DeferRef(const std::string&, Assign) override {}
  std::string AssetPath(const std::string& relative) const override { return root + "/" + relative; }
};

TEST(AnimatorController, SceneFieldTakesAFileUnderAssetsOrAnInlineObject) {
  // The process id in the name keeps test runs at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("jp_anim_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "anim");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is read. The comment inside the JSON is deliberate: controller files may hold them.
  std::ofstream(dir / "anim" / "out.json") << R"({
    // panels share this one
    "states": [{"name": "Out", "tracks": [{"property": "scale", "keys": [[0, [1, 1, 1]], [0.3, [0, 0, 0]]]}]}]})";
  FakeLoad ctx;
  ctx.root = dir.string();
  Reflector r;
  Animator a;
  a.Reflect(r);
  // The field holds the address of the animator's own member, so the reads below write straight
  // into a.controller.
  const auto* f = r.FindField("controller");
  ASSERT_NE(f, nullptr);

  std::string error;
  ASSERT_TRUE(f->ops->read(nlohmann::json("anim/out.json"), f->address, ctx, error)) << error;
  ASSERT_TRUE(a.controller);
  EXPECT_EQ(a.controller->states[0].name, "Out");
  // Kept aside because the next read overwrites the same field. The comparison is by identity, not
  // by content.
  auto shared = a.controller;
  ASSERT_TRUE(f->ops->read(nlohmann::json("anim/out.json"), f->address, ctx, error));
  EXPECT_EQ(a.controller, shared);  // one asset for every animator naming the file

  auto inlineJson = nlohmann::json::parse(R"({"states": [{"name": "Idle"}]})");
  ASSERT_TRUE(f->ops->read(inlineJson, f->address, ctx, error)) << error;
  EXPECT_EQ(a.controller->states[0].name, "Idle");

  EXPECT_FALSE(f->ops->read(nlohmann::json("anim/missing.json"), f->address, ctx, error));
  EXPECT_NE(error.find("missing.json"), std::string::npos);
  // A number is neither a path nor an object, so it is refused.
  EXPECT_FALSE(f->ops->read(nlohmann::json(3), f->address, ctx, error));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace jp
