// The program in a browser page: the page's animation frames drive the engine, one frame each, so the run
// lives on the heap (the function that started the loop is gone once it has). The page's script
// (src/app/web/page.js) passes the command line and mounts the saved settings; a play test may hold frames
// back (tools/web/play_test.py).
#include "app/web_main.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/core/engine.h"
#include "platform/core/run_options.h"
#include "platform/input/scripted_input.h"
#include "platform/render/install.h"

namespace jp {
namespace {

// Where the page's packed files and its lasting storage appear in the program's file system.
constexpr const char* kGameFolder = "/game";
constexpr const char* kSaveFolder = "/save";

RunSessionPtr g_run;

void EndNow() {
  emscripten_cancel_main_loop();
  nlohmann::json report;
  int code = EndRun(std::move(g_run), &report);
  // The page's script (and a play test reading the console) takes the report from this one line.
  std::printf("JOLLYPORT-REPORT %s\n", report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  std::fflush(stdout);
  EM_ASM({ if (Module.jpEnded) Module.jpEnded($0); }, code);
}

void Frame() {
  if (!g_run) return;
  // A play test lets frames through one stretch at a time (window.jpGate: the frame count to stop at),
  // and, its frames being 1/60 s whatever the clock says, runs ten of them for each of the page's.
  long long gate = EM_ASM_INT({ return typeof window.jpGate === 'number' ? window.jpGate : -1; });
  const int batch = Options().testDrive ? 10 : 1;
  for (int i = 0; i < batch; ++i) {
    if (gate >= 0 && Engine::Get().frameCount() >= gate) break;
    if (!StepRun(*g_run)) {
      EndNow();
      return;
    }
  }
  EM_ASM({ window.jpFrame = $0; }, int(Engine::Get().frameCount()));
}

}  // namespace

int WebMain(int argc, char** argv) {
  std::vector<std::string> args;
  Launch L;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--test-drive")
      L.options.testDrive = true;
    else
      args.push_back(a);
  }
  bool testDrive = L.options.testDrive;
  if (int code = 0; !ReadCommandLine(args, L, code)) return code;
  L.options.testDrive = testDrive;
  L.options.root = kGameFolder;
  if (!L.dataDirGiven) {
    L.options.dataDir = kSaveFolder;
    L.dataDirGiven = true;
  }
  int code = 0;
  g_run = BeginRun(L, code);
  if (!g_run) return code;
  EM_ASM({ if (Module.jpStarted) Module.jpStarted(); });
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}

}  // namespace jp

// For a play test: the centre of the object at path ("#Menu/Play" or "Menu/Play") in the page's CSS
// pixels, as "x y", or "" while it is not on screen. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* jp_object_page_point(const char* path) {
  static std::string out;
  out.clear();
  if (!jp::Engine::Exists() || !path) return out.c_str();
  jp::Engine& engine = jp::Engine::Get();
  jp::GameObject* o = engine.FindPath(path);
  if (!o || !o->activeInHierarchy()) return out.c_str();
  if (auto s = jp::ObjectScreenPoint(engine, o)) {
    glm::vec2 w = jp::ScreenToWindowPoint(*s);
    out = std::to_string(w.x) + " " + std::to_string(w.y);
  }
  return out.c_str();
}
