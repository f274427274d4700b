#pragma once
// The sound output module: pushes the sources' fields to the mixer once a frame and owns the device that
// pulls mixed sound. Two devices: SDL's audio device, and a null device that advances the sound by each
// frame's real time, so that clips end at the same moment with or without a sound card.
#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace jp {

class SoundDevice : public Module {
public:
  // True when sound reaches a real output (false: the null device).
  virtual bool audible() const = 0;
  // Name for the log ("null", or SDL's driver name).
  virtual std::string name() const = 0;
  // Pushes the public fields of every source; the null device then advances the sound by the frame.
  void EndFrame() override;
  // In the background nothing is heard and nothing advances; the sources keep their places.
  void OnApplicationPause(bool paused) override;

protected:
  // Real seconds of the frame that just ran (not called in the background).
  virtual void Advance(double /*seconds*/) {}
  // Stops or restarts the output itself.
  virtual void SetOutputPaused(bool /*paused*/) {}

private:
  bool background_ = false;
};

// While held, every sound keeps its place and nothing is heard (a full-screen advert covers the game);
// released, each goes on from where it stopped.
void HoldSound(bool held);

// A device that hears nothing and advances the mixer by each frame's real (unscaled) time.
std::unique_ptr<SoundDevice> MakeNullSoundDevice();
// SDL's default audio device at 48 kHz float stereo; null with SDL's message when it cannot be opened.
// What the sound library itself would print while trying goes nowhere unless the run is verbose.
std::unique_ptr<SoundDevice> OpenSdlSoundDevice(std::string& error);
#ifdef __EMSCRIPTEN__
// A browser page's output: blocks mixed each frame and queued on the page's audio context, which starts
// at the player's first tap (src/app/web/page.js).
std::unique_ptr<SoundDevice> OpenPageSoundDevice();
#endif

}  // namespace jp
