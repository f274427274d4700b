// The browser page's sound output (emscripten builds only). The mixer runs on the main thread once a
// frame and its blocks are queued back to back on the page's audio context (jpSound in src/app/web/page.js),
// a little ahead of what is playing: no ScriptProcessorNode (deprecated) and no audio thread, which a page
// without shared memory cannot have. Until the player's first tap the browser keeps the context from
// starting; the sound then advances unheard by each frame's time, as the null device does.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cmath>
#include <vector>

#include "platform/sound/clip_stream.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/voice_table.h"

namespace jp {
namespace {

class PageSoundDevice : public SoundDevice {
public:
  PageSoundDevice() { VoiceTable::Get().SetAudible(true); }
  ~PageSoundDevice() override {
    VoiceTable::Get().SetAudible(false);
    EM_ASM({ if (Module.jpSound) Module.jpSound.pause(true); });
  }
  bool audible() const override { return true; }
  std::string name() const override { return "page audio"; }

protected:
  void Advance(double seconds) override {
    // Frames the page wants queued to stay ahead, or -1 while its context is not running.
    const int wanted = EM_ASM_INT({ return Module.jpSound ? Module.jpSound.wanted($0, $1) : -1; }, seconds, kMixRate);
    if (wanted < 0) {
      owed_ += seconds * kMixRate;
      const double whole = std::floor(owed_ + 1e-6);
      owed_ -= whole;
      if (whole > 0) VoiceTable::Get().Render(nullptr, int(whole));
      return;
    }
    owed_ = 0;
    if (wanted == 0) return;
    ClipStream::FeedNow();
    block_.assign(size_t(wanted) * 2, 0.0f);
    VoiceTable::Get().Render(block_.data(), wanted);
    EM_ASM({ Module.jpSound.queue($0, $1, $2); }, block_.data(), wanted, kMixRate);
  }
  void SetOutputPaused(bool paused) override {
    EM_ASM({ if (Module.jpSound) Module.jpSound.pause($0); }, paused ? 1 : 0);
  }

private:
  double owed_ = 0;
  std::vector<float> block_;
};

}  // namespace

std::unique_ptr<SoundDevice> OpenPageSoundDevice() { return std::make_unique<PageSoundDevice>(); }

}  // namespace jp
#endif
