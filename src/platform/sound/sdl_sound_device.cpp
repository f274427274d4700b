#include <SDL.h>

#include "platform/sound/sound_device.h"
#include "platform/sound/voice_table.h"

namespace jp {
namespace {

class SdlSoundDevice : public SoundDevice {
public:
  ~SdlSoundDevice() override {
    // Closing waits for a running callback, so nothing mixes once this returns.
    if (device_) SDL_CloseAudioDevice(device_);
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
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool audible() const override { return true; }
  std::string name() const override { return "SDL " + driver_; }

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
  auto d = std::make_unique<SdlSoundDevice>();
  if (!d->Open(error)) return nullptr;
  return d;
}

}  // namespace jp
