#include "app/app.h"

#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <thread>

#include "app/component_table.h"
#include "app/drawn_point.h"
#include "app/replay_file.h"
#include "platform/anim/clip_check.h"
#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"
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

#ifndef JP_VERSION
#define JP_VERSION "0.0.0"
#endif

namespace jp {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr long long kDefaultHeadlessFrames = 600;

const char* kUsage =
    "usage: jollyport [options]\n"
    "       jollyport save show | export FILE | import FILE | reset   [--data-dir DIR]\n"
    "\n"
    "Plays Jollyport in a window (the mouse is the finger; Escape is a phone's back button).\n"
    "\n"
    "  --headless            run without window or sound, 60 frames per second of simulated time\n"
    "  --frames N            headless: stop after N frames (default 600)\n"
    "  --scene NAME          start in this scene (a build-table name, or FILE.scene.json under scenes/)\n"
    "  --seed N              seed of the random generator (default 0)\n"
    "  --script FILE         timed input events (JSON list; see README)\n"
    "  --report FILE         write a JSON report of the run at its end\n"
    "  --record FILE         write the session as it is played to FILE, to be replayed\n"
    "  --replay FILE         play a recorded session again (headless: exactly; in a window: to watch)\n"
    "  --data-dir DIR        folder of the saved settings (default $XDG_DATA_HOME/jollyport)\n"
    "  --lang CODE           system language to report (e.g. es, fr); default from the locale\n"
    "  --country CC          country code to report (e.g. ES); default from the locale\n"
    "  --language CODE       play in this language (EN ES FR PT RU DE IT ID), saved as the settings panel does\n"
    "  --wall-clock-offset S shift the UTC wall clock by S seconds (testing the life recharge)\n"
    "  --window WxH          open the window at this size (default: the largest that fits the screen)\n"
    "  --fullscreen          open full screen (F11 toggles it while playing)\n"
    "  --msaa N              anti-aliasing samples, 0, 2 or 4 (default: 4, off under software drawing\n"
    "                        and on screens of dense pixels)\n"
    "  --render-scale F      draw the 3D scene at F (0.25 to 1) of the screen's size, the interface sharp\n"
    "                        (default: about 1.3 million pixels of scene in a window, 1 headless)\n"
    "  --uncapped            draw every frame as fast as it comes, no vsync or rest (benchmarks)\n"
    "  --verbose             print the game's debug log on standard error\n"
    "  --relaxed             relaxed play for this run: 50 % more time, targets a third slower\n"
    "  --screenshot FILE.png write what the screen shows at --at SECONDS of the run\n"
    "  --at SECONDS          when to take the screenshot (default 1)\n"
    "  --check-scenes        check every shipped scene and prefab file, then exit\n"
    "  --help, --version\n";

// Converts the whole of s with convert (a std::sto... call); false when anything is left over or it throws.
template <class T, class Convert>
bool ParseWhole(const std::string& s, T& out, Convert convert) {
  try {
    size_t n = 0;
    out = convert(s, &n);
    return n == s.size();
  } catch (...) {
    return false;
  }
}
bool ParseInt(const std::string& s, long long& out) {
  return ParseWhole(s, out, [](const std::string& t, size_t* n) { return std::stoll(t, n); });
}
bool ParseDouble(const std::string& s, double& out) {
  return ParseWhole(s, out, [](const std::string& t, size_t* n) { return std::stod(t, n); });
}

void CollectObjects(GameObject* o, json& out) {
  if (o->hidden()) return;
  json entry = {{"active", o->activeInHierarchy()}};
  for (auto& c : o->components())
    if (const std::string* t = c->ReportText()) {
      entry["text"] = *t;
      break;
    }
  // Where a person sees it: reference units, origin bottom-left, as script points are given.
  if (auto p = DrawnScreenPoint(o)) {
    glm::dvec2 r = ScreenToScript(*p);
    entry["screen"] = {std::round(r.x * 10) / 10, std::round(r.y * 10) / 10};
  }
  out[o->Path()] = entry;
  for (auto& ch : o->children()) CollectObjects(ch.get(), out);
}

// The addresses of the build that the game may open.
std::vector<std::string> OpenableAddresses() {
  return web_addresses::Openable();
}

// Every analytics event the run logged, as the events file holds them: {"event", "parameters"}.
json AnalyticsReport() {
  json out = json::array();
  for (const AnalyticsEvent& e : Services::Analytics().LoggedEvents()) {
    json params = json::object();
    for (const auto& [k, v] : e.parameters) params[k] = v;
    out.push_back({{"event", e.name}, {"parameters", params}});
  }
  return out;
}

json MakeReport(Engine& e) {
  json r;
  r["scene"] = e.activeScene().name;
  r["buildIndex"] = e.activeScene().buildIndex;
  r["frames"] = e.frameCount();
  r["time"] = Time::timeAsDouble();
  r["log"] = Debug::Lines();
  json objects = json::object();
  for (auto& root : e.roots()) CollectObjects(root.get(), objects);
  r["objects"] = objects;
  return r;
}

// Session-script commands for the scripted outside services ({"at": 2, "services": {...}}), applied at
// the start of the frame whose real time has reached them.
class ServiceScript : public Module {
public:
  explicit ServiceScript(std::vector<std::pair<double, json>> commands) : commands_(std::move(commands)) {}
  void PollInput() override {
    while (next_ < commands_.size() && commands_[next_].first <= Time::unscaledTimeAsDouble() + 1e-9) {
      std::string error;
      if (!Services::ApplyScriptCommand(commands_[next_].second, error)) Debug::LogError("script: " + error);
      if (auto* rec = Engine::Get().GetModule<SessionRecorder>())
        rec->AddEvent({{"at", commands_[next_].first}, {"services", commands_[next_].second}});
      ++next_;
    }
  }

private:
  std::vector<std::pair<double, json>> commands_;
  size_t next_ = 0;
};

// While a session is recorded the game reads the frame clock (AppInfo::SetFrameClock), which a replay
// reads too. Should the wall clock run away from it by more than a second (the computer slept, a frame
// was cut to 1/3 s), the frame clock is set to it again and the file notes when.
class RecordedClock : public Module {
public:
  explicit RecordedClock(SessionRecorder& recorder) : recorder_(recorder) {}
  void PollInput() override {
    if (!Services::IsSetUp()) return;
    AppInfo& app = Services::App();
    const auto wall = app.WallNow();
    if (std::chrono::abs(wall - app.UtcNow()) <= std::chrono::seconds(1)) return;
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wall.time_since_epoch()).count();
    const json command = {{"app", {{"clock", ns}}}};
    std::string error;
    if (Services::ApplyScriptCommand(command, error)) recorder_.AddEvent({{"at", Time::unscaledTimeAsDouble()}, {"services", command}});
  }

private:
  SessionRecorder& recorder_;
};

// Reads the session script: pointer and key events go to the scripted input, "services" commands to the
// scripted providers. False with a message naming the file and the event.
bool AddScript(Engine& engine, const json& script, const std::string& file, bool followScreen, std::string& error);

bool LoadScript(Engine& engine, const std::string& file, std::string& error) {
  std::string text;
  if (!ReadWholeFile(file, text)) {
    error = "--script: cannot open " + file;
    return false;
  }
  json script;
  if (!ParseJsonText(text, "--script " + file, script, error)) return false;
  return AddScript(engine, script, "--script " + file, true, error);
}

// A session script's events: pointer and key events to the scripted input, "services" commands to the
// scripted providers. where names the source in messages.
bool AddScript(Engine& engine, const json& script, const std::string& where, bool followScreen, std::string& error) {
  const std::string& file = where;
  if (!script.is_array()) {
    error = file + ": a script is a JSON list of events";
    return false;
  }
  json input = json::array();
  std::vector<std::pair<double, json>> services;
  for (size_t i = 0; i < script.size(); ++i) {
    const json& e = script[i];
    if (e.is_object() && e.contains("services")) {
      if (!e.contains("at") || !e["at"].is_number() || e["at"].get<double>() < 0) {
        error = file + ": event " + std::to_string(i) + ": \"at\" must be seconds (0 or more)";
        return false;
      }
      services.push_back({e["at"].get<double>(), e["services"]});
    } else {
      input.push_back(e);
    }
  }
  std::stable_sort(services.begin(), services.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<ScriptEvent> events;
  if (!ParseScript(input, events, error)) {
    error = file + ": " + error;
    return false;
  }
  engine.AddModule(std::make_unique<ScriptedInput>(std::move(events), followScreen));
  if (!services.empty()) engine.AddModule(std::make_unique<ServiceScript>(std::move(services)));
  return true;
}

// The scene a run starts in: --scene (a build-table name or a file under scenes/), else build index 0, or
// while that has not shipped the first scene that has, or the demo scene.
bool LoadFirstScene(Engine& engine, const Launch& L, std::string& error) {
  if (L.scene.ends_with(".scene.json")) {
    if (!fs::exists(L.options.root + "/scenes/" + L.scene)) {
      error = "--scene: no file scenes/" + L.scene;
      return false;
    }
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

std::string DefaultRoot() {
  if (const char* r = std::getenv("JP_ROOT"); r && *r) return r;
  // Installed: the data sits in share/jollyport beside the program's bin/.
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path installed = self.parent_path().parent_path() / "share" / "jollyport";
    if (fs::exists(installed / "scenes" / "build.json", ec)) return installed.string();
  }
#ifdef JP_SOURCE_ROOT
  return JP_SOURCE_ROOT;
#else
  return ".";
#endif
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/jollyport";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/jollyport";
  return "./jollyport-data";
}

bool ParseCommandLine(const std::vector<std::string>& args, Launch& L, std::string& error, bool& exitNow,
                      std::string& printed) {
  exitNow = false;
  L.options.root = DefaultRoot();
  L.options.dataDir = DefaultDataDir();
  size_t i = 0;
  if (!args.empty() && args[0] == "save") {
    for (i = 1; i < args.size(); ++i) {
      if (args[i] == "--data-dir") {
        if (i + 1 >= args.size()) {
          error = "--data-dir needs a folder";
          return false;
        }
        L.options.dataDir = args[++i];
        L.dataDirGiven = true;
      } else {
        L.saveArgs.push_back(args[i]);
      }
    }
    if (L.saveArgs.empty()) {
      error = "save needs a command: show, export FILE, import FILE or reset";
      return false;
    }
    return true;
  }
  auto value = [&](const std::string& flag, std::string& out) {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "--help" || a == "-h") {
      printed = kUsage;
      exitNow = true;
      return true;
    } else if (a == "--version") {
      printed = std::string("jollyport ") + JP_VERSION + "\n";
      exitNow = true;
      return true;
    } else if (a == "--headless") {
      L.options.headless = true;
    } else if (a == "--fullscreen") {
      L.options.fullscreen = true;
    } else if (a == "--verbose") {
      L.options.verbose = true;
    } else if (a == "--window") {
      if (!value(a, v)) return false;
      long long ww = 0, wh = 0;
      size_t x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), ww) || !ParseInt(v.substr(x + 1), wh) || ww < 180 ||
          wh < 390 || ww > 16384 || wh > 16384) {
        error = "--window needs a size WIDTHxHEIGHT in pixels, at least 180x390 (like 540x1170), not \"" + v + "\"";
        return false;
      }
      L.options.windowWidth = int(ww);
      L.options.windowHeight = int(wh);
      L.options.windowSizeGiven = true;
    } else if (a == "--msaa") {
      long long n;
      if (!value(a, v)) return false;
      if (!ParseInt(v, n) || (n != 0 && n != 2 && n != 4)) {
        error = "--msaa needs 0, 2 or 4 samples, not \"" + v + "\"";
        return false;
      }
      L.options.msaa = int(n);
    } else if (a == "--render-scale") {
      double d;
      if (!value(a, v)) return false;
      if (!ParseDouble(v, d) || !(d >= 0.25 && d <= 1)) {
        error = "--render-scale needs a fraction from 0.25 to 1, not \"" + v + "\"";
        return false;
      }
      L.options.renderScale = float(d);
    } else if (a == "--uncapped") {
      L.options.uncapped = true;
    } else if (a == "--relaxed") {
      L.options.relaxed = true;
    } else if (a == "--check-scenes") {
      L.checkScenes = true;
    } else if (a == "--frames") {
      long long n;
      if (!value(a, v)) return false;
      if (!ParseInt(v, n) || n < 0) {
        error = "--frames needs a whole number of frames, not \"" + v + "\"";
        return false;
      }
      L.frames = n;
    } else if (a == "--seed") {
      long long n;
      if (!value(a, v)) return false;
      if (!ParseInt(v, n) || n < 0 || n > 0xffffffffLL) {
        error = "--seed needs a whole number from 0 to 4294967295, not \"" + v + "\"";
        return false;
      }
      L.options.seed = uint32_t(n);
    } else if (a == "--wall-clock-offset") {
      long long n;
      if (!value(a, v)) return false;
      if (!ParseInt(v, n)) {
        error = "--wall-clock-offset needs whole seconds, not \"" + v + "\"";
        return false;
      }
      L.options.wallClockOffset = n;
    } else if (a == "--at") {
      double d;
      if (!value(a, v)) return false;
      if (!ParseDouble(v, d) || d < 0) {
        error = "--at needs seconds (0 or more), not \"" + v + "\"";
        return false;
      }
      L.options.screenshotAt = d;
    } else if (a == "--scene") {
      if (!value(a, L.scene)) return false;
    } else if (a == "--script") {
      if (!value(a, L.options.scriptFile)) return false;
    } else if (a == "--report") {
      if (!value(a, L.reportFile)) return false;
    } else if (a == "--record") {
      if (!value(a, L.recordFile)) return false;
    } else if (a == "--replay") {
      if (!value(a, L.replayFile)) return false;
    } else if (a == "--data-dir") {
      if (!value(a, L.options.dataDir)) return false;
      L.dataDirGiven = true;
    } else if (a == "--lang") {
      if (!value(a, L.options.lang)) return false;
    } else if (a == "--country") {
      if (!value(a, L.options.country)) return false;
    } else if (a == "--language") {
      if (!value(a, v)) return false;
      std::string upper = v;
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (!Texts::ParseLanguageCode(upper)) {
        error = "--language needs one of EN ES FR PT RU DE IT ID, not \"" + v + "\"";
        return false;
      }
      L.language = upper;
    } else if (a == "--screenshot") {
      if (!value(a, L.options.screenshot)) return false;
      if (!L.options.screenshot.ends_with(".png")) {
        error = "--screenshot writes a PNG file: give a name ending in .png";
        return false;
      }
    } else {
      error = "unknown argument \"" + a + "\" (see --help)";
      return false;
    }
  }
  if (!L.options.screenshot.empty() && L.options.screenshotAt == 0) L.options.screenshotAt = 1.0;
  if (!L.replayFile.empty() && (!L.options.scriptFile.empty() || !L.scene.empty() || !L.recordFile.empty())) {
    error = "--replay plays the session its file holds: it takes no --script, --scene or --record";
    return false;
  }
  return true;
}

namespace {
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
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  SceneLoader loader;
  bool logFileOpen = false;
  bool servicesUp = false;
  long long frames = 0;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  Replay replay;  // --replay: the recording being played
  bool replaying = false;
  double played = 0;  // seconds of the replay's steps run so far
  std::chrono::steady_clock::time_point begin;  // when the replay's first step ran
  SessionRecorder* recorder = nullptr;  // --record

  explicit RunSession(const Launch& l) : L(l), loader(l.options.root) {}
  ~RunSession() {
    if (servicesUp) {
      GameTextsContainer::Forget();
      Services::Shutdown();
      Storage::Close();
    }
    if (logFileOpen) Debug::SetLogFile("");
  }
};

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
    engine.AddModule(std::make_unique<RecordedClock>(*recorder));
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

bool StepRun(RunSession& s) {
  if (QuitRequested()) return false;
  if (s.replaying) {
    // The recorded steps, each frame as long as it was; in a window at the pace it was played.
    const std::vector<double>& steps = s.replay.steps;
    const size_t frames = s.L.frames >= 0 ? std::min(steps.size(), size_t(s.L.frames)) : steps.size();
    if (size_t(s.frames) >= frames) return false;
    s.engine->Frame(steps[size_t(s.frames)]);
    s.played += steps[size_t(s.frames)];
    if (!s.L.options.headless)
      std::this_thread::sleep_until(s.begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(s.played)));
  } else if (s.L.options.headless || s.L.options.testDrive) {
    long long limit = s.L.frames >= 0 ? s.L.frames : s.L.options.headless ? kDefaultHeadlessFrames : -1;
    if (limit >= 0 && s.frames >= limit) return false;
    s.engine->Frame(kHeadlessFrame);
  } else {
    if (s.L.frames >= 0 && s.frames >= s.L.frames) return false;
    auto now = std::chrono::steady_clock::now();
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
  report["saved"] = SavedSnapshot();
  json notices = json::array();
  for (const Storage::ShownNotice& n : Storage::ShownNotices()) notices.push_back({{"kind", n.kind}, {"text", n.text}});
  report["notices"] = notices;
  report["analytics"] = AnalyticsReport();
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
  if (!L.reportFile.empty()) {
    std::ofstream out(L.reportFile, std::ios::binary);
    out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    if (!out) {
      std::fprintf(stderr, "jollyport: cannot write the report to %s\n", L.reportFile.c_str());
      return 2;
    }
  }
  return 0;
}

int Run(const Launch& launch, json* reportOut) {
  int code = 0;
  RunSessionPtr session = BeginRun(launch, code);
  if (!session) return code;
  while (StepRun(*session)) {
  }
  return EndRun(std::move(session), reportOut);
}

bool ReadCommandLine(const std::vector<std::string>& args, Launch& launch, int& exitCode) {
  std::string error, printed;
  bool exitNow = false;
  if (!ParseCommandLine(args, launch, error, exitNow, printed)) {
    std::fprintf(stderr, "jollyport: %s\n", error.c_str());
    exitCode = 2;
    return false;
  }
  if (exitNow) {
    std::fputs(printed.c_str(), stdout);
    exitCode = 0;
    return false;
  }
  return true;
}

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Launch L;
  if (int code = 0; !ReadCommandLine(args, L, code)) return code;
  if (!L.saveArgs.empty()) return RunSaveCommand(L.saveArgs, L.options.dataDir, std::cout, std::cerr);
  return Run(L);
}

}  // namespace jp
