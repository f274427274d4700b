#pragma once
// What the command line chose for this run; read by the backends when the app installs them.
#include <cstdint>
#include <optional>
#include <string>

namespace jp {

struct RunOptions {
  bool headless = false;
  std::string root;     // folder holding scenes/ and assets/
  std::string dataDir;  // saved settings and service files
  std::string lang, country;  // overrides of the desktop locale (empty: none)
  uint32_t seed = 0;
  long long wallClockOffset = 0;  // seconds added to the UTC wall clock
  std::string screenshot;  // PNG path, empty for none
  double screenshotAt = 0;  // seconds of real time since start
  int windowWidth = 540, windowHeight = 1170;  // headless screen; a window's size when windowSizeGiven
  bool windowSizeGiven = false;  // --window WxH: else a window fits the display
  bool fullscreen = false;       // --fullscreen
  // --msaa N: samples per pixel of the 3D scene's anti-aliasing (0, 2 or 4); -1 (default): 4 on graphics
  // hardware and in screenshots, off in a window drawn by software GL, where 4 samples halve the frame rate.
  int msaa = -1;
  // --render-scale F: the 3D scene is drawn at this fraction of the game area's width and height (0.25 to
  // 1) and scaled up under the interface, which keeps the screen's own pixels. 0 (default): in a window,
  // about 1.3 million pixels for the scene (1 on smaller screens); headless 1.
  float renderScale = 0;
  // --uncapped: every frame drawn and shown at once, with no vsync, no 60-a-second cap and no resting
  // while nothing moves (benchmarks).
  bool uncapped = false;
  // The window's last placement (saved settings), restored when it still fits a display; w 0: none.
  struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
  } savedWindow;
  bool verbose = false;  // --verbose: the debug log also on standard error
  bool relaxed = false;  // --relaxed: relaxed play for this run (more time, slower targets)
  // A play test drives the window from outside (the browser's test): every frame is 1/60 s and sound and
  // outside services are the headless ones, so the run matches a headless run, while it draws and takes
  // real touches.
  bool testDrive = false;
  std::string scriptFile;
  // Playing a recorded session: its input drives the game, and the player's own pointer, keys and the
  // window's focus do not reach it.
  bool replay = false;
};

// The options of this run (set once by the app before the engine starts).
const RunOptions& Options();
void SetOptions(const RunOptions& o);

}  // namespace jp

namespace jp {
// Asks the main loop to end after the current frame (window closed, Escape on desktop).
void RequestQuit();
bool QuitRequested();
// Forgets a quit request (a new run or test).
void ResetQuit();
}  // namespace jp
