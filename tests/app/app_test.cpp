/*
 * Runs the app from end to end and checks what comes out: the JSON report, the exit status and the
 * printed text. Some tests fill a Launch and call jp::Run in this process, where the fixture has
 * registered Walker; others start the built program through a shell and read its output or the
 * report file it wrote. Files go to the temporary folder, and leftovers of an earlier run are
 * cleared where they would change the result.
 */
#include "app/app.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <array>
#include <cstdio>
#include <memory>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"

using namespace jp;

namespace {
// Makes a run depend on both seed and input: the position comes from random steps, and the log
// lines carry positions, rolls, pointer events and key presses, so a difference shows in the
// report.
class Walker : public Component {
public:
  float every = 0.5f;
  std::string text;
  void Reflect(Reflector& r) override { r.Field("every", every); }
  // The pointer leads to the member itself, so it holds while the component lives and shows what
  // the last Update wrote.
  const std::string* ReportText() const override { return &text; }
  void Start() override { StartRoutine(Loop()); }
  void Update() override {
    // When press and release fall in the same frame, one line is written and it says "down". int()
    // drops the fraction, which lets a test compare the whole line as text.
    if (Input::GetMouseButtonDown() || Input::GetMouseButtonUp())
      Debug::Log(gameObject()->name() + (Input::GetMouseButtonDown() ? " down " : " up ") +
                 std::to_string(int(Input::mousePosition().x)) + "," + std::to_string(int(Input::mousePosition().y)) +
                 " frame " + std::to_string(Time::frameCount()));
    // One line for each frame the key is held, so counting lines measures how long it was down.
    if (Input::GetKey(Key::Space)) Debug::Log(gameObject()->name() + " space " + std::to_string(Time::frameCount()));
    transform().Translate({Random::Range(-1.0f, 1.0f), 0, 0});
    text = std::to_string(transform().position().x);
  }
  // The wait comes before the log, so the first line appears one full interval after the routine
  // starts. The loop has no end of its own.
  Routine Loop() {
    for (;;) {
      co_await WaitForSeconds{every};
      Debug::Log(gameObject()->name() + " at " + std::to_string(transform().position().x) + " roll " +
                 std::to_string(Random::Range(0, 100)));
    }
  }
};

// Goes through the real argument parser instead of filling the fields by hand. The check is EXPECT
// because ASSERT needs a function that returns void.
Launch FixtureLaunch(uint32_t seed) {
  Launch L;
  std::string err, printed;
  bool exitNow;
  EXPECT_TRUE(ParseCommandLine({"--headless", "--frames", "120", "--seed", std::to_string(seed)}, L, err, exitNow,
                               printed));
  L.options.root = JP_APP_FIXTURE;
  return L;
}

// Joins stderr to stdout so that messages on either are caught. env holds NAME=value settings for
// this one process; the shell splits args at spaces.
int RunBinary(const std::string& args, std::string& output, const std::string& env = "") {
  std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(JP_BINARY) + " " + args + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::array<char, 256> buf;
  output.clear();
  while (fgets(buf.data(), buf.size(), p.get())) output += buf.data();
  // The exit status comes from pclose, and the unique_ptr's deleter would throw it away. release()
  // gives up ownership first, so the pipe is closed only once.
  int status = pclose(p.release());
  return WEXITSTATUS(status);
}
}  // namespace

class App : public ::testing::Test {
protected:
  void SetUp() override {
    Debug::SetEcho(false);
    Components().Add<Walker>("Walker");
  }
};

TEST_F(App, TheSameSeedGivesTheSameReportByteForByte) {
  nlohmann::json a, b, c;
  ASSERT_EQ(jp::Run(FixtureLaunch(7), &a), 0);
  ASSERT_EQ(jp::Run(FixtureLaunch(7), &b), 0);
  // Another seed has to change the report; otherwise the equality below would also hold for a run
  // that ignored its seed.
  ASSERT_EQ(jp::Run(FixtureLaunch(8), &c), 0);
  EXPECT_EQ(a.dump(), b.dump());
  EXPECT_NE(a.dump(), c.dump());
  EXPECT_EQ(a["scene"], "Walk");
  EXPECT_EQ(a["buildIndex"], 0);
  EXPECT_EQ(a["frames"], 120);
  EXPECT_NEAR(a["time"].get<double>(), 2.0, 1e-9);
  EXPECT_EQ(a["objects"]["World/A"]["active"], true);
  EXPECT_TRUE(a["objects"]["World/B"].contains("text"));
  // One walker speaks at 0.25, 0.5 and so on to 1.75 s after the first frame, 7 lines; the other
  // at 0.4, 0.8, 1.2 and 1.6 s, 4 lines.
  EXPECT_EQ(a["log"].size(), 7u + 4u);  // every 0.25 s and 0.4 s from the first frame to 2 s
}

TEST_F(App, AScriptedRunRepeatsAndItsEventsReachTheGame) {
  Launch L = FixtureLaunch(3);
  L.options.scriptFile = std::string(JP_APP_FIXTURE) + "/tap.script.json";
  nlohmann::json a, b;
  ASSERT_EQ(jp::Run(L, &a), 0);
  // The same Launch runs again in the same process, so this also shows that the first run left
  // nothing behind that alters a report.
  ASSERT_EQ(jp::Run(L, &b), 0);
  EXPECT_EQ(a.dump(), b.dump());
  std::vector<std::string> taps;
  int space = 0;
  for (auto& line : a["log"]) {
    std::string s = line.get<std::string>();
    if (s.starts_with("A down") || s.starts_with("A up")) taps.push_back(s);
    if (s.starts_with("A space")) ++space;
  }
  // Headless screens are 540 x 1170: the middle of the reference screen is (270, 585). Frame 31 is the
  // first whose real time has reached 0.5 s; the tap lets go one frame later; the drag ends at the far corner.
  ASSERT_EQ(taps.size(), 4u) << a["log"].dump(1);
  EXPECT_EQ(taps[0], "A down 270,585 frame 31");
  EXPECT_EQ(taps[1], "A up 270,585 frame 32");
  // The first 13 characters end after "1170", which leaves out the frame number the drag ends on.
  EXPECT_EQ(taps[3].substr(0, 13), "A up 540,1170");
  // 15 frames are a quarter of a second; one more or less is allowed for where the press and the
  // release fall between frames.
  EXPECT_NEAR(space, 15, 1);
}

TEST_F(App, EveryShippedSceneAndPrefabLoads) {
  Launch L;
  L.options.root = JP_SOURCE_ROOT;
  L.checkScenes = true;
  EXPECT_EQ(jp::Run(L), 0);
}

TEST_F(App, TheDemoSceneTakesATapOnItsButton) {
  Launch L = FixtureLaunch(1);
  L.options.root = JP_SOURCE_ROOT;
  L.scene = "demo.scene.json";
  L.options.scriptFile = std::string(JP_APP_FIXTURE) + "/demo_tap.script.json";
  nlohmann::json r;
  ASSERT_EQ(jp::Run(L, &r), 0);
  EXPECT_EQ(r["scene"], "demo");
  EXPECT_EQ(r["buildIndex"], -1);
  EXPECT_EQ(r["objects"]["Canvas/Button/Caption"]["text"], "PLAY");
  // Where each drawn object shows, in the reference units scripts use: the button stands 380 units up
  // the middle of the screen, and what draws nothing (the camera, the light) has no point.
  auto at = [&](const char* path) { return r["objects"][path].value("screen", nlohmann::json()); };
  // An object without a point comes back from at() as null, and reading a number out of that would
  // throw, so this has to hold before the indexing below.
  ASSERT_TRUE(at("Canvas/Button").is_array()) << r["objects"].dump(1);
  // 562.5 is half the reference width of 1125.
  EXPECT_NEAR(at("Canvas/Button")[0].get<double>(), 562.5, 0.1);
  EXPECT_NEAR(at("Canvas/Button")[1].get<double>(), 380, 0.5);
  ASSERT_TRUE(at("Ball").is_array());
  EXPECT_GT(at("Ball")[1].get<double>(), at("Ground")[1].get<double>());
  // Null means the object is in the report without a point. A path the report does not hold would
  // make value() throw, so a renamed object cannot pass here.
  EXPECT_TRUE(at("Cam").is_null());
  EXPECT_TRUE(at("Sun").is_null());
  for (auto& line : r["log"]) {
    std::string s = line.get<std::string>();
    EXPECT_EQ(s.find("ERROR"), std::string::npos) << s;
    EXPECT_EQ(s.find("WARNING"), std::string::npos) << s;
  }
}

TEST_F(App, APlayerGoesFromTheSplashThroughWhackAMoleAndBackHome) {
  Launch L = FixtureLaunch(11);
  L.options.root = JP_SOURCE_ROOT;
  // 6000 frames, or 100 s at 60 a second, replace the 120 set by FixtureLaunch.
  L.frames = 100 * 60;
  L.options.scriptFile = std::string(JP_APP_FIXTURE) + "/road.script.json";
  nlohmann::json r;
  ASSERT_EQ(jp::Run(L, &r), 0);
  EXPECT_EQ(r["scene"], "Jollyport");
  EXPECT_EQ(r["saved"]["protected"]["numVidas"], 9);
  EXPECT_EQ(r["saved"]["protected"]["tuto_topos"], 1);
  EXPECT_EQ(r["saved"]["plain"]["partidas_jugadas"], 1);
  EXPECT_TRUE(r["saved"]["plain"].contains("record_topos"));
  EXPECT_TRUE(r["objects"]["Menu/Booths/topos"]["active"]);  // home on the booth list
  bool ended = false;
  for (auto& line : r["log"]) {
    std::string s = line.get<std::string>();
    ended |= s.starts_with("Inicio puntos: ");
    EXPECT_EQ(s.find("ERROR"), std::string::npos) << s;
  }
  EXPECT_TRUE(ended);
}

TEST_F(App, ABrokenTextFileStopsTheProgramNamingLineAndRule) {
  // JP_ROOT points the program at a folder beside the fixture, whose text table repeats a code on
  // its third line.
  std::string full = std::string("env JP_ROOT=") + JP_APP_FIXTURE + "/../bad_texts " + JP_BINARY +
                     " --headless --frames 3 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(full.c_str(), "r"), pclose);
  std::array<char, 512> buf;
  std::string out;
  while (fgets(buf.data(), buf.size(), p.get())) out += buf.data();
  int status = pclose(p.release());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(out.find("assets/Textos.csv:3: the code \"hello\" appears twice"), std::string::npos) << out;
}

TEST_F(App, BadArgumentsAreRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* mention;
  } cases[] = {
      {{"--frames", "ten"}, "--frames"},
      {{"--seed", "-3"}, "--seed"},
      {{"--scene"}, "--scene needs a value"},
      {{"--screenshot", "shot.jpg"}, ".png"},
      {{"--wat"}, "unknown argument \"--wat\""},
      {{"save"}, "save needs a command"},
      {{"--language", "klingon"}, "--language needs one of EN ES FR PT RU DE IT ID, not \"klingon\""},
  };
  for (auto& c : cases) {
    // A new Launch for each case, so nothing a refused parse may have filled in reaches the next.
    Launch L;
    std::string err, printed;
    bool exitNow;
    EXPECT_FALSE(ParseCommandLine(c.args, L, err, exitNow, printed)) << c.mention;
    EXPECT_NE(err.find(c.mention), std::string::npos) << err;
  }
}

TEST_F(App, LanguagePlaysInAnyOfTheEightLanguagesWhateverTheDevice) {
  // The device's Spanish would give ES; the saved choice overrides it, as a player's settings do.
  std::string out;
  std::string report = ::testing::TempDir() + "/language_report.json";
  // --lang stands for the device's language and --language for the player's choice. The choice is
  // given in small letters and stored as "RU".
  ASSERT_EQ(RunBinary("--headless --scene Jollyport --frames 30 --lang es --language ru --report " + report, out), 0) << out;
  std::ifstream in(report);
  nlohmann::json r = nlohmann::json::parse(in);
  EXPECT_EQ(r["saved"]["plain"]["PP_language"], "RU");
  EXPECT_EQ(r["objects"]["Menu/Play/Caption"]["text"], "Играть");
}

TEST_F(App, TheProgramExitsWithStatusTwoOnBadArgumentsAndBadScenes) {
  std::string out;
  EXPECT_EQ(RunBinary("--frames x", out), 2);
  EXPECT_NE(out.find("--frames"), std::string::npos) << out;
  EXPECT_EQ(RunBinary("--help", out), 0);
  EXPECT_NE(out.find("--headless"), std::string::npos);
  std::string root = std::string("JP_ROOT=") + JP_APP_FIXTURE + " ";
  std::string cmd = "--headless --frames 3 --scene Broken";
  std::string full = "env " + root + JP_BINARY + " " + cmd + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(full.c_str(), "r"), pclose);
  std::array<char, 512> buf;
  out.clear();
  while (fgets(buf.data(), buf.size(), p.get())) out += buf.data();
  int status = pclose(p.release());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  // The program's own table does not know the test's Walker, so the first fault is the unknown type.
  EXPECT_NE(out.find("scenes/broken.scene.json"), std::string::npos) << out;
  EXPECT_EQ(RunBinary("--headless --scene Nowhere", out), 2);
}

TEST_F(App, TheReportListsTheNoticesThePlayerWasShown) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "notices_data";
  // The temporary folder outlives a run, and a database or set-aside copy left there would change
  // the notices counted below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The unnamed stream closes at the end of the statement, so the bytes are written out before the
  // program starts.
  std::ofstream(dir / "settings.db") << "not a database";
  const std::string report = (dir.parent_path() / "notices_report.json").string();
  auto notices = [&] {
    std::ifstream in(report);
    return nlohmann::json::parse(in)["notices"];
  };
  std::string out;
  ASSERT_EQ(RunBinary("--headless --scene Jollyport --frames 10 --data-dir " + dir.string() + " --report " + report, out), 0)
      << out;
  nlohmann::json n = notices();
  ASSERT_EQ(n.size(), 1u) << n;
  EXPECT_EQ(n[0]["kind"], "set_aside");
  EXPECT_NE(n[0]["text"].get<std::string>().find("settings.db.damaged-"), std::string::npos) << n;
  // Told once: the next run has nothing to tell.
  ASSERT_EQ(RunBinary("--headless --scene Jollyport --frames 10 --data-dir " + dir.string() + " --report " + report, out), 0);
  EXPECT_TRUE(notices().empty()) << notices();
  // While another copy runs on the folder, this one says it cannot save.
  const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  // LOCK_NB makes a taken lock fail at once instead of waiting. If the folder did not open, held
  // is -1 and flock fails too. The lock has to last until the program has finished, so the close
  // comes after the run.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(RunBinary("--headless --scene Jollyport --frames 10 --data-dir " + dir.string() + " --report " + report, out), 0);
  ::close(held);
  n = notices();
  ASSERT_EQ(n.size(), 1u) << n;
  EXPECT_EQ(n[0]["kind"], "copy_running");
  EXPECT_NE(n[0]["text"].get<std::string>().find("settings.db"), std::string::npos) << n;
}

TEST_F(App, InputNestedTooDeepIsRefusedNamingTheFile) {
  const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "deep_root";
  // The copy has no overwrite option and fails on files that already exist, so an earlier copy is
  // removed first.
  std::filesystem::remove_all(root);
  std::filesystem::copy(JP_APP_FIXTURE, root, std::filesystem::copy_options::recursive);
  // A script 150,000 lists deep, a scene 20,000 objects deep (each one the child of the one before).
  std::ofstream(root / "deep.script.json") << std::string(150000, '[') << std::string(150000, ']');
  {
    // The inner block closes this stream, and so flushes it, before the program reads the scene.
    std::ofstream scene(root / "scenes" / "deep.scene.json");
    scene << "{\"objects\": [";
    // Each turn opens an object and its list, and the second loop closes them in pairs, so the
    // JSON is well formed and only its depth gets it refused.
    for (int i = 0; i < 20000; ++i) scene << "{\"name\": \"o\", \"children\": [";
    for (int i = 0; i < 20000; ++i) scene << "]}";
    scene << "]}";
  }
  std::string out;
  EXPECT_EQ(RunBinary("--headless --frames 3 --script " + (root / "deep.script.json").string(), out), 2);
  // The brackets all stand on one line, so column 257 is the first one past the 256 allowed.
  EXPECT_NE(out.find("deep.script.json: line 1, column 257: nested deeper than 256 levels"), std::string::npos) << out;
  EXPECT_EQ(RunBinary("--headless --frames 3 --scene deep.scene.json", out, "JP_ROOT=" + root.string()), 2);
  EXPECT_NE(out.find("deep.scene.json"), std::string::npos) << out;
  EXPECT_NE(out.find("nested deeper than 256 levels"), std::string::npos) << out;
}

TEST_F(App, AScriptThatCannotBeFollowedIsAnErrorNamingWhereItFails) {
  std::string dir = ::testing::TempDir();
  // Joins folder and name directly, relying on TempDir() ending in a slash, and returns the full
  // path for the command line.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + name) << text;
    return dir + name;
  };
  std::string out;
  // A number too large for a double: exit 2 with the file, the line and the field.
  std::string huge = write("huge.script.json", "[\n  {\"at\": 1e999, \"tap\": [1, 2]}\n]\n");
  EXPECT_EQ(RunBinary("--headless --frames 3 --script " + huge, out), 2);
  EXPECT_NE(out.find("huge.script.json: line 2"), std::string::npos) << out;
  EXPECT_NE(out.find("field \"at\""), std::string::npos) << out;
  // A screenshot the run never reaches is not a success.
  // (Mesa leaks a little at unload, as in every drawing test.)
  EXPECT_EQ(RunBinary("--headless --frames 30 --screenshot " + dir + "never.png --at 5", out, "ASAN_OPTIONS=detect_leaks=0"),
            2);
  // 30 frames last half a second, so 5 s never comes.
  EXPECT_NE(out.find("before --at 5"), std::string::npos) << out;
  // Nor is one that cannot be written: a folder that is not there, or a full disk (/dev/full takes the
  // open and refuses the bytes), and no empty file is left behind.
  std::filesystem::create_directories(dir + "shots");
  // Removes the link itself, not /dev/full, and does nothing if there is none. A link left from an
  // earlier run would make create_symlink throw.
  std::filesystem::remove(dir + "shots/full.png");
  std::filesystem::create_symlink("/dev/full", dir + "shots/full.png");
  for (std::string shot : {dir + "no/such/folder/shot.png", dir + "shots/full.png"}) {
    // 0.2 s falls inside the half second played, so the moment of the shot is reached and the
    // write is what fails.
    EXPECT_EQ(RunBinary("--headless --frames 30 --screenshot " + shot + " --at 0.2", out, "ASAN_OPTIONS=detect_leaks=0"), 2)
        << shot;
    EXPECT_NE(out.find("could not be written"), std::string::npos) << out;
    EXPECT_NE(out.find("cannot write the screenshot " + shot), std::string::npos) << out;
  }
  // A tap on a hidden object presses nothing, and says so.
  std::string hidden = write("hidden.script.json", "[{\"at\": 0.5, \"tap\": \"#Hud/EndScreen/Replay\"}]");
  std::string report = dir + "hidden.report.json";
  // The tap comes at 0.5 s of a 1 s run. Status 0 shows that a press on nothing does not fail the
  // run; the log carries the note.
  ASSERT_EQ(RunBinary("--headless --frames 60 --scene WachAMole --script " + hidden + " --report " + report, out), 0)
      << out;
  std::ifstream in(report);
  nlohmann::json r = nlohmann::json::parse(in);
  bool said = false;
  for (auto& line : r["log"]) said |= line.get<std::string>().find("#Hud/EndScreen/Replay is hidden") != std::string::npos;
  EXPECT_TRUE(said) << r["log"].dump(1);
}
