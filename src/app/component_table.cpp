#include "app/component_table.h"

#include "audio/register.h"
#include "booths/aiming/register.h"
#include "booths/throwing/register.h"
#include "claw/register.h"
#include "frame/booth_table.h"
#include "frame/key_press.h"
#include "frame/register.h"
#include "platform/anim/register.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/input/install.h"
#include "platform/overlay/install.h"
#include "platform/physics/install.h"
#include "platform/physics/register.h"
#include "platform/picking/install.h"
#include "platform/render/install.h"
#include "platform/render/register.h"
#include "platform/services/services.h"
#include "platform/storage/save_retry.h"
#include "platform/sound/install.h"
#include "platform/sound/register.h"
#include "platform/sound/sound_device.h"
#include "platform/ui/install.h"
#include "platform/ui/register.h"
#include "services/register.h"
#include "text/register.h"

// Each layer lists its component types in its register.cpp and installs its backend in its install.h.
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

void RegisterAllComponentTypes() {
  ComponentRegistry& r = Components();
  RegisterPhysicsTypes(r);
  RegisterRenderTypes(r);
  RegisterUiTypes(r);
  RegisterAnimTypes(r);
  RegisterSoundTypes(r);
  ::RegisterAudioTypes(r);
  ::RegisterTextTypes(r);
  RegisterFrameTypes(r);
  RegisterThrowingTypes(r);
  RegisterAimingTypes(r);
  RegisterClawTypes(r);
  RegisterGameServiceTypes(r);
}

void InstallModules(Engine& engine, const RunOptions& options) {
  // Order matters: input first (frame step 1); the house overlay last, drawn on top.
  InstallInput(engine, options);
  InstallPhysics(engine, options);
  InstallPicking(engine, options);
  InstallRender(engine, options);
  InstallUi(engine, options);
  engine.AddModule(std::make_unique<KeyPresses>(engine));  // after the window, which reads the keys
  InstallSound(engine, options);
  SetAdvertCards(BoothAdvertCards());
  InstallOverlay(engine, options);
  engine.AddModule(std::make_unique<ServicesPump>());
  InstallSaveRetry(engine);
}

}  // namespace jp
