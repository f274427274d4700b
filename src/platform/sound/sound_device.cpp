/*
 * Drives the voice table once a frame: the sources' fields are synced first, then the null device
 * renders without a buffer, so that clips still move on and end.
 */
#include "platform/sound/sound_device.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/sound/voice_table.h"

namespace jp {

void HoldSound(bool held) { VoiceTable::Get().SetHeld(held); }

void SoundDevice::EndFrame() {
  VoiceTable::Get().SyncSources();
  if (!background_) Advance(Time::unscaledDeltaTime());
}

void SoundDevice::OnApplicationPause(bool paused) {
  background_ = paused;
  SetOutputPaused(paused);
}

namespace {

class NullSoundDevice : public SoundDevice {
public:
  bool audible() const override { return false; }
  std::string name() const override { return "null"; }

protected:
  void Advance(double seconds) override {
    // Whole frames only; the remainder carries so that 60 frames of 1/60 s make exactly one second.
    owed_ += seconds * kMixRate;
    // The 1e-6 keeps rounding from costing a frame: 1/60 s at 48 kHz is 800 frames, and a sum of
    // 799.9999999 still gives 800. owed_ then dips just below zero and evens out later.
    double whole = std::floor(owed_ + 1e-6);
    owed_ -= whole;
    if (whole > 0) VoiceTable::Get().Render(nullptr, int(whole));
  }

private:
  double owed_ = 0;
};

}  // namespace

std::unique_ptr<SoundDevice> MakeNullSoundDevice() { return std::make_unique<NullSoundDevice>(); }

}  // namespace jp
