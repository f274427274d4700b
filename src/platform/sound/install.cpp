/*
 * Gives the engine exactly one sound device as a module, chosen by the run options, then the
 * build, then whether SDL's device opens.
 */
#include "platform/sound/install.h"

#include "platform/core/debug.h"
#include "platform/sound/sound_device.h"

namespace jp {

void InstallSound(Engine& engine, const RunOptions& options) {
  if (!options.headless && !options.testDrive) {
#ifdef __EMSCRIPTEN__
    engine.AddModule(OpenPageSoundDevice());
    return;
#else
    std::string error;
    if (auto dev = OpenSdlSoundDevice(error)) {
      engine.AddModule(std::move(dev));
      return;
    }
    Debug::Log("sound: no audio device (" + error + ")");
    Debug::Notice("jollyport: no sound device found; the game runs silent");
#endif
  }
  // Each successful branch returns early so that no second device is added; headless and
  // test-driven runs land here in the browser build too.
  engine.AddModule(MakeNullSoundDevice());
}

}  // namespace jp
