// Recording a session and replaying it: the same report from the file alone, and files that cannot be
// replayed exactly refused with what is wrong with them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "../common/scratch_dir.h"
#include "app/app.h"
#include "platform/core/debug.h"

using namespace jp;
using nlohmann::json;

namespace {

// The splash, the home menu, a whole game of whack-a-mole with a rewarded advert, and home again.
Launch RoadLaunch(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--headless", "--frames", "6000", "--seed", "11",
                                   "--script", std::string(JP_APP_FIXTURE) + "/road.script.json"};
  args.insert(args.end(), extra.begin(), extra.end());
  Launch L;
  std::string err, printed;
  bool exitNow = false;
  EXPECT_TRUE(ParseCommandLine(args, L, err, exitNow, printed)) << err;
  L.options.root = JP_SOURCE_ROOT;
  return L;
}

Launch ReplayLaunch(const std::string& file) {
  Launch L;
  std::string err, printed;
  bool exitNow = false;
  EXPECT_TRUE(ParseCommandLine({"--headless", "--replay", file}, L, err, exitNow, printed)) << err;
  L.options.root = JP_SOURCE_ROOT;
  return L;
}

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunBinary(const std::string& args, std::string& output) {
  std::string cmd = std::string("env JP_ROOT=") + JP_SOURCE_ROOT + " " + JP_BINARY + " " + args + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::array<char, 256> buf;
  output.clear();
  while (fgets(buf.data(), buf.size(), p.get())) output += buf.data();
  return WEXITSTATUS(pclose(p.release()));
}

// The check a replay file carries, as its header describes it: FNV-1a 64 of the rest, in hex.
std::string Fnv1a64(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// A report less the session script's own notes (presses it could not make), which a replay has no script
// to write.
json WithoutScriptNotes(json report) {
  json log = json::array();
  for (const json& line : report["log"])
    if (!line.get<std::string>().starts_with("WARNING: script event")) log.push_back(line);
  report["log"] = log;
  return report;
}

class Replays : public ::testing::Test {
protected:
  void SetUp() override { Debug::SetEcho(false); }
  jp::test::ScratchDir dir;
};

}  // namespace

TEST_F(Replays, ASessionFromAPlayersSaveReplaysToTheSameReportAndLeavesTheSaveAlone) {
  // A first game leaves lives, tickets, the tutorial seen and a record in the protected and plain stores.
  const std::string data = (dir.path() / "data").string();
  ASSERT_EQ(jp::Run(RoadLaunch({"--data-dir", data})), 0);
  const std::string saveBefore = Slurp(dir.path() / "data" / "settings.db");

  // The second game starts from that save; its recording carries a copy of it.
  const std::string file = (dir.path() / "second.replay.json").string();
  json played, replayed;
  ASSERT_EQ(jp::Run(RoadLaunch({"--data-dir", data, "--record", file}), &played), 0);
  EXPECT_EQ(played["saved"]["protected"]["numVidas"], 8) << "the second game did not start from the first's save";
  const std::string saveAfter = Slurp(dir.path() / "data" / "settings.db");

  ASSERT_EQ(jp::Run(ReplayLaunch(file), &replayed), 0);
  EXPECT_EQ(replayed.dump(1), WithoutScriptNotes(played).dump(1));
  EXPECT_EQ(Slurp(dir.path() / "data" / "settings.db"), saveAfter) << "the replay wrote to the player's save";
  EXPECT_NE(saveAfter, saveBefore);

  // The file holds the sealed rows as stored, never the values in the clear.
  const json r = json::parse(Slurp(file));
  EXPECT_EQ(r["seed"], 11);
  EXPECT_EQ(r["scene"], "");
  EXPECT_EQ(r["saved"]["plain"]["partidas_jugadas"], 1);
  EXPECT_FALSE(r["saved"]["protected"].empty());
  EXPECT_EQ(Slurp(file).find("numTickets"), std::string::npos);
  EXPECT_EQ(r["steps"].size(), 6000u);
}

TEST_F(Replays, ARecordingHoldsTheInputAsAScriptInReferenceUnits) {
  const std::string file = (dir.path() / "r.replay.json").string();
  ASSERT_EQ(jp::Run(RoadLaunch({"--frames", "400", "--record", file})), 0);
  const json r = json::parse(Slurp(file));
  // The road script's taps by object path (Play at 4 s, the booth at 5 s, the tutorial's OK at 6.5 s) are
  // presses at points, each let go a frame later.
  std::vector<double> presses, releases;
  for (const json& e : r["events"]) {
    if (e.contains("release")) releases.push_back(e["at"].get<double>());
    if (!e.contains("press")) continue;
    presses.push_back(e["at"].get<double>());
    ASSERT_TRUE(e["press"].is_array());
    EXPECT_GE(e["press"][0].get<double>(), 0);
    EXPECT_LE(e["press"][0].get<double>(), 1125);
    EXPECT_LE(e["press"][1].get<double>(), 2436);
  }
  ASSERT_EQ(presses.size(), 3u) << r["events"].dump(1);
  ASSERT_EQ(releases.size(), 3u) << r["events"].dump(1);
  const double at[] = {4.0, 5.0, 6.5};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(presses[i], at[i], 1.0 / 60 + 1e-9);
    EXPECT_NEAR(releases[i] - presses[i], 1.0 / 60, 1e-9);
  }
  EXPECT_EQ(r["screen"], json::array({540, 1170}));
}

TEST_F(Replays, AFileThatCannotBeReplayedExactlyIsRefusedNamingWhatIsWrong) {
  const std::string good = (dir.path() / "good.replay.json").string();
  ASSERT_EQ(jp::Run(RoadLaunch({"--frames", "300", "--record", good})), 0);
  const std::string text = Slurp(good);
  json body = json::parse(text);

  auto edited = [&](auto change) {
    json j = body;
    change(j);
    return j.dump(1);
  };
  // An edit with its check made again, as a hand-made file would have it.
  auto checked = [&](auto change) {
    json j = body;
    change(j);
    j.erase("check");
    j["check"] = Fnv1a64(j.dump());
    return j.dump(1);
  };
  struct Case {
    const char* name;
    std::string text;
    const char* mention;
  } cases[] = {
      {"cut", text.substr(0, text.size() / 2), "the replay file is damaged"},
      {"edited", edited([](json& j) { j["steps"][10] = 0.25; }), "its contents do not match its check"},
      {"unchecked", edited([](json& j) { j.erase("check"); }), "its check is missing"},
      {"version", edited([](json& j) { j["version"] = "0.0.1"; }), "recorded by Jollyport \"0.0.1\""},
      {"format", edited([](json& j) { j["format"] = 2; }), "a replay of format 2"},
      {"script", "[{\"at\": 1, \"tap\": [10, 10]}]", "not a Jollyport replay file"},
      {"elsewhere", checked([](json& j) { j["scene"] = "../../secret.scene.json"; }), "not \"../../secret.scene.json\""},
      {"empty-key", checked([](json& j) { j["saved"]["plain"][""] = 1; }), "a value under an empty key"},
      {"far-clock", checked([](json& j) { j["clock"] = INT64_MAX; }), "\"clock\" must be whole nanoseconds from 1970 to 2100"},
      {"far-setup-clock", checked([](json& j) { j["setup"].push_back({{"app", {{"clock", INT64_MAX}}}}); }), "before 2100"},
      {"deep", std::string(150000, '[') + std::string(150000, ']'), "nested deeper than 256 levels"},
  };
  std::string out;
  for (const Case& c : cases) {
    const std::string file = (dir.path() / (std::string(c.name) + ".replay.json")).string();
    dir.Write(std::string(c.name) + ".replay.json", c.text);
    EXPECT_EQ(RunBinary("--headless --replay " + file, out), 2) << c.name << ": " << out;
    EXPECT_NE(out.find("--replay " + file), std::string::npos) << c.name << ": " << out;
    EXPECT_NE(out.find(c.mention), std::string::npos) << c.name << ": " << out;
  }
  EXPECT_EQ(RunBinary("--headless --replay " + (dir.path() / "none.replay.json").string(), out), 2);
  EXPECT_NE(out.find("cannot open the file"), std::string::npos) << out;

  // A replay plays the session its file holds and no other.
  Launch L;
  std::string err, printed;
  bool exitNow = false;
  EXPECT_FALSE(ParseCommandLine({"--replay", good, "--script", "x.json"}, L, err, exitNow, printed));
  EXPECT_NE(err.find("--replay plays the session its file holds"), std::string::npos) << err;
}
