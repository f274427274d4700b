#include <SDL.h>

#include <cstdio>
#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/core/run_options.h"

#include "platform/sound/clip_stream.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/voice_table.h"

namespace jp {
namespace {

// Sends standard error to nowhere while it lives: the sound library (ALSA without a card) prints its
// own lines on the way to failing, and the player should see one line of ours instead.
class QuietStderr {
public:
  explicit QuietStderr(bool on) {
#if defined(__unix__)
    if (!on) return;
    std::fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ < 0 || null < 0 || dup2(null, 2) < 0) {
      if (saved_ >= 0) close(saved_);
      saved_ = -1;
    }
    if (null >= 0) close(null);
#else
    (void)on;
#endif
  }
  ~QuietStderr() {
#if defined(__unix__)
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

private:
  int saved_ = -1;
};

class SdlSoundDevice : public SoundDevice {
public:
  ~SdlSoundDevice() override {
    // Closing waits for a running callback, so nothing mixes once this returns.
    if (device_) {
      SDL_CloseAudioDevice(device_);
      VoiceTable::Get().SetAudible(false);
      ClipStream::StopFeeder();
    }
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // ~21 ms: short enough for taps, long enough not to starve on a busy frame
    want.callback = &SdlSoundDevice::Callback;
    want.userdata = nullptr;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, the mixer always sees 48 kHz stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error = SDL_GetError();
      return false;
    }
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "?";
    VoiceTable::Get().SetAudible(true);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool audible() const override { return true; }
  std::string name() const override { return "SDL " + driver_; }

protected:
  void SetOutputPaused(bool paused) override {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }

private:
  static void SDLCALL Callback(void*, Uint8* stream, int len) {
    VoiceTable::Get().Render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
  }

  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  std::string driver_;
};

}  // namespace

std::unique_ptr<SoundDevice> OpenSdlSoundDevice(std::string& error) {
  QuietStderr quiet(!Options().verbose);
  auto d = std::make_unique<SdlSoundDevice>();
  if (!d->Open(error)) return nullptr;  // closed while still quiet
  return d;
}

}  // namespace jp
