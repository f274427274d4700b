#include "app/app.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <iostream>
#include <thread>

#include "app/component_table.h"
#include "app/replay_file.h"
#include "app/run_report.h"
#include "app/session_script.h"
#include "platform/anim/clip_check.h"
#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/scene_io/scene_loader.h"
#include "frame/booth_table.h"
#include "platform/input/scripted_input.h"
#include "platform/input/session_recorder.h"
#include "platform/services/desktop_ads.h"
#include "platform/services/scripted_ads.h"
#include "platform/storage/settings_store.h"
#include "platform/services/services.h"
#include "platform/core/json_text.h"
#include "platform/render/install.h"
#include "platform/storage/prefs.h"
#include "platform/storage/save_commands.h"
#include "services/web_addresses.h"
#include "text/game_texts_container.h"
#include "text/texts.h"

namespace jp {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Headless time advances by this step however long the frame really took, so the machine's speed
// does not change a run.
constexpr double kHeadlessFrame = 1.0 / 60.0;
// 600 frames of 1/60 s are ten simulated seconds; StepRun uses this when the frame limit is
// negative.
constexpr long long kDefaultHeadlessFrames = 600;

// The addresses of the build that the game may open.
std::vector<std::string> OpenableAddresses() {
  return web_addresses::Openable();
}

// The scene a run starts in: --scene (a build-table name or a file under scenes/), else build index 0, or
// while that has not shipped the first scene that has, or the demo scene.
bool LoadFirstScene(Engine& engine, const Launch& L, std::string& error) {
  // The ending decides how the name is read: with .scene.json it is a file under scenes/, without
  // it a name in the build table.
  if (L.scene.ends_with(".scene.json")) {
    if (!fs::exists(L.options.root + "/scenes/" + L.scene)) {
      error = "--scene: no file scenes/" + L.scene;
      return false;
    }
    // Two stems are taken because the ending has two parts: "demo.scene.json" becomes
    // "demo.scene", then "demo". The index -1 marks a scene loaded from outside the build table.
    return engine.LoadSceneEntry({fs::path(L.scene).stem().stem().string(), L.scene}, -1, error);
  }
  if (!L.scene.empty()) {
    int idx = SceneManager::BuildIndexOf(L.scene);
    if (idx < 0) {
      error = "--scene: no scene named \"" + L.scene + "\" in scenes/build.json";
      return false;
    }
    return engine.LoadSceneNow(idx, error);
  }
  // Goes in table order, so index 0 is taken whenever it has shipped.
  for (int i = 0; i < SceneManager::sceneCountInBuildSettings(); ++i)
    if (SceneManager::IsShipped(i)) return engine.LoadSceneNow(i, error);
  if (fs::exists(L.options.root + "/scenes/demo.scene.json")) {
    Debug::Log("no scene of the build table has shipped yet: showing the demo scene");
    return engine.LoadSceneEntry({"demo", "demo.scene.json"}, -1, error);
  }
  error = "no scene of scenes/build.json has shipped yet";
  return false;
}

}  // namespace

namespace {
// SavedWindow and SaveWindow reach these by index, so the order x, y, width, height must hold in
// both.
const char* kWindowKeys[4] = {"window_x", "window_y", "window_width", "window_height"};

// The window's last placement from the saved settings (none when any part is missing).
RunOptions::Placement SavedWindow() {
  RunOptions::Placement p;
  for (const char* k : kWindowKeys)
    if (!Prefs::HasKey(k)) return p;
  p = {Prefs::GetInt(kWindowKeys[0]), Prefs::GetInt(kWindowKeys[1]), Prefs::GetInt(kWindowKeys[2]),
       Prefs::GetInt(kWindowKeys[3])};
  return p;
}

void SaveWindow(const RunOptions::Placement& p) {
  // An empty placement leaves the one saved earlier in place.
  if (p.w <= 0 || p.h <= 0) return;
  const int values[4] = {p.x, p.y, p.w, p.h};
  for (int i = 0; i < 4; ++i) Prefs::SetInt(kWindowKeys[i], values[i]);
  Prefs::Save();
}
}  // namespace

// Everything a run owns, on the heap: a browser's frame loop outlives the function that started it.
// Members go in reverse order of their teardown: the services and settings close before the engine.
struct RunSession {
  Launch L;
  // On the heap and built with the session, so BeginRun can install the loader into it straight
  // away.
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  SceneLoader loader;
  bool logFileOpen = false;
  // Set once both storage and services are open. Until then the destructor leaves them alone, so a
  // failure before that point has to close what it opened.
  bool servicesUp = false;
  long long frames = 0;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  Replay replay;  // --replay: the recording being played
  bool replaying = false;
  // Summed so that StepRun can work out when the next frame is due, counted from begin.
  double played = 0;  // seconds of the replay's steps run so far
  std::chrono::steady_clock::time_point begin;  // when the replay's first step ran
  // Not owned: the engine holds the module, and EndRun reads the recording through this pointer.
  SessionRecorder* recorder = nullptr;  // --record

  explicit RunSession(const Launch& l) : L(l), loader(l.options.root) {}
  // The body runs before the members are destroyed, so the engine still exists while services and
  // storage close.
  ~RunSession() {
    if (servicesUp) {
      GameTextsContainer::Forget();
      Services::Shutdown();
      Storage::Close();
    }
    // Closed after the services, so that anything logged during their shutdown still has its file.
    if (logFileOpen) Debug::SetLogFile("");
  }
};

// The delete stands here, where RunSession is a complete type.
void RunSessionDeleter::operator()(RunSession* s) const { delete s; }

RunSessionPtr BeginRun(const Launch& launch, int& exitCode) {
  exitCode = 0;
  Launch start = launch;
  // A replay starts where its recording started: its seed, scene and screen.
  Replay replay;
  const bool replaying = !start.replayFile.empty();
  if (replaying) {
    std::string why;
    if (!ReadReplay(start.replayFile, replay, why)) {
      std::fprintf(stderr, "jollyport: %s\n", why.c_str());
      exitCode = 2;
      return nullptr;
    }
    start.options.replay = true;
    start.options.seed = replay.seed;
    start.scene = replay.scene;
    if (start.options.headless) {
      start.options.windowWidth = replay.screenWidth;
      start.options.windowHeight = replay.screenHeight;
    }
  }
  const bool recording = !start.recordFile.empty();
  SetOptions(start.options);
  RegisterAllComponentTypes();
  Debug::Clear();
  Application::Reset();
  ResetQuit();
#ifdef NDEBUG
  // A release build keeps the terminal for the player: the log goes to its file, errors still show.
  Debug::SetEchoLevel(start.options.verbose ? Debug::Echo::All : Debug::Echo::ErrorsAndNotices);
#else
  Debug::SetEchoLevel(Debug::Echo::All);
#endif
  Random::InitState(start.options.seed);

  RunSessionPtr session(new RunSession(start));
  session->replaying = replaying;
  Launch& L = session->L;
  Engine& engine = *session->engine;
  SceneLoader& loader = session->loader;
  loader.Install(engine);

  std::string error;
  if (L.checkScenes) {
    std::vector<std::string> errors, warnings;
    loader.AddCheck([](const std::vector<GameObject*>& roots, const std::string& file, std::vector<std::string>& e,
                       std::vector<std::string>& w) {
      for (GameObject* r : roots) CheckAnimatorClips(r, file, e, w);
    });
    bool sound = loader.CheckAll(errors, &warnings);
    for (auto& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    if (!sound) {
      for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      exitCode = 2;
      return nullptr;
    }
    std::printf("every scene and prefab file is sound\n");
    return nullptr;
  }
  if (!loader.LoadBuildTable(error)) {
    std::fprintf(stderr, "jollyport: %s\n", error.c_str());
    exitCode = 2;
    return nullptr;
  }

  if (replaying) {
    // A replay never touches the player's own saved game: it plays on a copy of the recorded one.
    Storage::OpenInMemory();
    RestoreSaved(replay.saved);
  } else if (L.options.headless && !L.dataDirGiven) {
    Storage::OpenInMemory();
  } else {
    Storage::Open(L.options.dataDir);
    std::error_code ec;
    fs::create_directories(L.options.dataDir, ec);
    if (!Debug::SetLogFile(L.options.dataDir + "/jollyport.log"))
      Debug::LogWarning("cannot write the log file in " + L.options.dataDir);
  }
  session->logFileOpen = true;
  // The device only ever yields five of the eight languages; the others are reached as a player does,
  // through the saved choice.
  if (!L.language.empty()) {
    Prefs::SetString("PP_language", L.language);
    Prefs::Save();
  }
  if (!L.options.headless) {
    L.options.savedWindow = SavedWindow();
    SetOptions(L.options);
  }
  // Headless runs take the scripted providers, so a run never waits on anything outside it. A replay
  // takes them too, set to answer as its recording's providers did (a desktop's house adverts stay).
  if (replaying) {
    Services::UseScripted();
    auto app = std::make_unique<ScriptedAppInfo>();
    app->SetAssetsDir(L.options.root + "/assets");
    app->SetSystemLanguageName(replay.language);
    app->SetCountryCode(replay.country);
    app->SetAllowedAddresses(OpenableAddresses());
    app->SetFrameClock(replay.clock);
    Services::Install(replay.services == "desktop" ? std::make_unique<DesktopAds>() : nullptr, nullptr, nullptr, nullptr,
                      std::move(app));
    for (const json& command : replay.setup)
      if (!Services::ApplyScriptCommand(command, error)) {
        std::fprintf(stderr, "jollyport: --replay %s: setup %s: %s\n", L.replayFile.c_str(), command.dump().c_str(),
                     error.c_str());
        Services::Shutdown();
        Storage::Close();
        exitCode = 2;
        return nullptr;
      }
  } else if (L.options.headless || L.options.testDrive) {
    Services::UseScripted();
    auto& app = static_cast<ScriptedAppInfo&>(Services::App());
    app.SetAssetsDir(L.options.root + "/assets");
    if (!L.options.lang.empty()) app.SetSystemLanguageName(LanguageEnglishName(L.options.lang).value_or(L.options.lang));
    if (!L.options.country.empty()) app.SetCountryCode(L.options.country);
    app.SetWallClockOffset(std::chrono::seconds(L.options.wallClockOffset));
    app.SetAllowedAddresses(OpenableAddresses());
    // A headless run with its own data folder leaves its analytics events there, as the desktop does.
    if (L.dataDirGiven)
      static_cast<ScriptedAnalytics&>(Services::Analytics()).SetEventsFile(fs::path(L.options.dataDir) / "analytics.jsonl");
  } else {
    DesktopServicesOptions so;
    so.dataDir = L.options.dataDir;
    so.assetsDir = L.options.root + "/assets";
    if (!L.options.lang.empty()) so.language = L.options.lang;
    if (!L.options.country.empty()) so.country = L.options.country;
    so.wallClockOffset = std::chrono::seconds(L.options.wallClockOffset);
    so.webAddresses = OpenableAddresses();
    so.advertCards = int(Booths().size());
    Services::UseDesktop(so);
    // The dependency check then answers at the next frame, as the scripted provider of the replay does,
    // instead of whenever its worker thread is done.
    if (recording) Services::Analytics().SetDeliverAfterFrames(1);
  }
  session->servicesUp = true;
  {
    // A broken text file would show codes instead of words everywhere: refuse to start. The table read
    // here is the one the game uses.
    Texts::Texts check;
    if (!GameTextsContainer::LoadShipped(check, error)) {
      std::fprintf(stderr, "jollyport: %s\n", error.c_str());
      exitCode = 2;
      return nullptr;
    }
    GameTextsContainer::UseLoaded(std::move(check));
  }
  InstallModules(engine, L.options);
  if (!L.options.scriptFile.empty() && !LoadScript(engine, L.options.scriptFile, error)) {
    std::fprintf(stderr, "jollyport: %s\n", error.c_str());
    exitCode = 2;
    return nullptr;
  }
  // In a window the recording's screen sizes are only noted: the window keeps its own.
  if (replaying && !AddScript(engine, replay.events, "--replay " + L.replayFile, L.options.headless, error)) {
    std::fprintf(stderr, "jollyport: %s\n", error.c_str());
    exitCode = 2;
    return nullptr;
  }
  SessionRecorder* recorder = nullptr;
  if (recording) {
    // What the session starts from is taken before the first scene can change it.
    Services::App().SetFrameClock(Services::App().UtcNow());
    auto r = std::make_unique<SessionRecorder>();
    r->SetStart(ReplayStart(L.options.seed, L.scene, !L.options.headless));
    recorder = engine.AddModule(std::move(r));
    AddRecordedClock(engine, *recorder);
  }
  session->recorder = recorder;

  if (!LoadFirstScene(engine, L, error)) {
    std::fprintf(stderr, "jollyport: %s\n", error.c_str());
    exitCode = 2;
    return nullptr;
  }
  session->replay = std::move(replay);  // its steps are played frame by frame (StepRun)
  session->last = session->begin = std::chrono::steady_clock::now();
  return session;
}

// Returns true after playing one frame, and false, without playing one, when the run is over.
// s.frames counts the frames played so far, so it is also the index of the next replay step.
bool StepRun(RunSession& s) {
  if (QuitRequested()) return false;
  if (s.replaying) {
    // The recorded steps, each frame as long as it was; in a window at the pace it was played.
    const std::vector<double>& steps = s.replay.steps;
    // The shorter of the two wins: a recording of 500 steps with --frames 200 stops after 200.
    const size_t frames = s.L.frames >= 0 ? std::min(steps.size(), size_t(s.L.frames)) : steps.size();
    if (size_t(s.frames) >= frames) return false;
    s.engine->Frame(steps[size_t(s.frames)]);
    s.played += steps[size_t(s.frames)];
    // Waits for a moment counted from begin instead of for the step's own length, so oversleeping
    // in one frame does not pile up. After three steps of 0.1 s the target is begin + 0.3 s.
    // Headless replays run without waiting.
    if (!s.L.options.headless)
      std::this_thread::sleep_until(s.begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(s.played)));
  } else if (s.L.options.headless || s.L.options.testDrive) {
    // An explicit --frames comes first, then 600 when headless; a test drive without --frames gets
    // -1, which means no limit.
    long long limit = s.L.frames >= 0 ? s.L.frames : s.L.options.headless ? kDefaultHeadlessFrames : -1;
    if (limit >= 0 && s.frames >= limit) return false;
    s.engine->Frame(kHeadlessFrame);
  } else {
    if (s.L.frames >= 0 && s.frames >= s.L.frames) return false;
    auto now = std::chrono::steady_clock::now();
    // Measured from the start of the previous frame, so the time spent inside it counts too.
    double dt = std::chrono::duration<double>(now - s.last).count();
    s.last = now;
    s.engine->Frame(dt);
  }
  ++s.frames;
  return true;
}

int EndRun(RunSessionPtr session, json* reportOut) {
  RunSession& s = *session;
  Launch& L = s.L;
  Engine& engine = *s.engine;
  std::string error;
  if (s.recorder) {
    if (!WriteReplay(L.recordFile, MakeReplay(s.recorder->Recording()), error)) {
      std::fprintf(stderr, "jollyport: --record: %s\n", error.c_str());
      return 2;
    }
  }

  json report = MakeReport(engine);
  if (!L.options.headless) {
    RunOptions::Placement p = LastWindowPlacement();
    SaveWindow(p);
    if (p.w > 0) report["window"] = {{"x", p.x}, {"y", p.y}, {"width", p.w}, {"height", p.h}};
  }
  AddSavedAndLogged(report);
  if (ScreenshotFailed()) {
    std::fprintf(stderr, "jollyport: --screenshot: %s could not be written (see the log)\n", L.options.screenshot.c_str());
    return 2;
  }
  if (!L.options.screenshot.empty() && !ScreenshotDone()) {
    std::fprintf(stderr, "jollyport: --screenshot: the run ended at %.2f s, before --at %.2f s; %s was not written\n",
                 engine.unscaledTime, L.options.screenshotAt, L.options.screenshot.c_str());
    return 2;
  }
  if (reportOut) *reportOut = report;
  if (!L.reportFile.empty() && !WriteReport(L.reportFile, report)) {
    std::fprintf(stderr, "jollyport: cannot write the report to %s\n", L.reportFile.c_str());
    return 2;
  }
  return 0;
}

// Blocks until the run is over. A null session covers both failure and nothing to play, and its
// code is passed on unchanged.
int Run(const Launch& launch, json* reportOut) {
  int code = 0;
  RunSessionPtr session = BeginRun(launch, code);
  if (!session) return code;
  while (StepRun(*session)) {
  }
  return EndRun(std::move(session), reportOut);
}


int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Launch L;
  if (int code = 0; !ReadCommandLine(args, L, code)) return code;
  // Save commands work on the data folder alone and finish without creating an engine.
  if (!L.saveArgs.empty()) return RunSaveCommand(L.saveArgs, L.options.dataDir, std::cout, std::cerr);
  return Run(L);
}

}  // namespace jp
