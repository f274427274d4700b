#include "platform/services/services_pump.h"

#include "platform/core/time.h"
#include "platform/services/services.h"
#include "platform/sound/sound_device.h"

namespace jp {
namespace {
// Hands the outside services their share of each frame, right after input, so that their notices
// arrive on the main thread before any Update. While a full-screen advert covers the game, as on a
// phone, the game's time and sound stand still and no press reaches it.
class ServicesPump : public Module {
public:
  ~ServicesPump() override { Cover(false); }
  void PollInput() override {
    if (!Services::IsSetUp()) return;
    Services::Pump(Time::unscaledDeltaTime());
    Cover(Services::Ads().IsShowing());
  }
  // After the house overlay (same priority, installed before), which answers its own buttons.
  int pressPriority() const override { return 0; }
  bool HandlePress(glm::vec2) override { return covered_; }

private:
  void Cover(bool covered) {
    covered_ = covered;
    if (Engine::Exists()) Engine::Get().timeHeld = covered;
    HoldSound(covered);
  }
  bool covered_ = false;
};
}  // namespace

void InstallServicesPump(Engine& engine) { engine.AddModule(std::make_unique<ServicesPump>()); }

}  // namespace jp
