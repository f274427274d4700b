#include "app/component_table.h"

#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/services/services.h"
#include "audio/register.h"

// Each engine layer lists its component types and installs its backend. The build defines JP_WITH_<LAYER>
// for the layers it holds (see src/app/CMakeLists.txt), so a build tree that leaves one out still links.
#ifdef JP_WITH_PHYSICS
#include "platform/physics/install.h"
#include "platform/physics/register.h"
#endif
#ifdef JP_WITH_INPUT
#include "platform/input/install.h"
#endif
#ifdef JP_WITH_RENDER
#include "platform/render/install.h"
#include "platform/render/register.h"
#endif
#ifdef JP_WITH_UI
#include "platform/ui/install.h"
#include "platform/ui/register.h"
#endif
#ifdef JP_WITH_ANIM
#include "platform/anim/register.h"
#endif
#ifdef JP_WITH_FRAME
#include "frame/register.h"
#endif
#ifdef JP_WITH_SOUND
#include "platform/sound/install.h"
#include "platform/sound/register.h"
#include "platform/sound/sound_device.h"
#endif
#ifdef JP_WITH_OVERLAY
#include "platform/overlay/install.h"
#endif
#ifdef JP_WITH_BOOTHS_THROWING
#include "booths/throwing/register.h"
#endif
#ifdef JP_WITH_BOOTHS_AIMING
#include "booths/aiming/register.h"
#endif
#ifdef JP_WITH_CLAW
#include "claw/register.h"
#endif
#ifdef JP_WITH_GAME_SERVICES
#include "services/register.h"
#endif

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
#ifdef JP_WITH_SOUND
    HoldSound(covered);
#endif
  }
  bool covered_ = false;
};
}  // namespace

void RegisterAllComponentTypes() {
  [[maybe_unused]] ComponentRegistry& r = Components();
#ifdef JP_WITH_PHYSICS
  RegisterPhysicsTypes(r);
#endif
#ifdef JP_WITH_RENDER
  RegisterRenderTypes(r);
#endif
#ifdef JP_WITH_UI
  RegisterUiTypes(r);
#endif
#ifdef JP_WITH_ANIM
  RegisterAnimTypes(r);
#endif
#ifdef JP_WITH_SOUND
  RegisterSoundTypes(r);
#endif
  ::RegisterAudioTypes(r);
#ifdef JP_WITH_FRAME
  RegisterFrameTypes(r);
#endif
#ifdef JP_WITH_BOOTHS_THROWING
  RegisterThrowingTypes(r);
#endif
#ifdef JP_WITH_BOOTHS_AIMING
  RegisterAimingTypes(r);
#endif
#ifdef JP_WITH_CLAW
  RegisterClawTypes(r);
#endif
#ifdef JP_WITH_GAME_SERVICES
  RegisterGameServiceTypes(r);
#endif
}

void InstallModules([[maybe_unused]] Engine& engine, [[maybe_unused]] const RunOptions& options) {
  // Order matters: input first (frame step 1); the window (which pumps the desktop's events) before the
  // interface, so a button released this frame acts this frame; the house overlay last, drawn on top.
#ifdef JP_WITH_INPUT
  InstallInput(engine, options);
#endif
#ifdef JP_WITH_PHYSICS
  InstallPhysics(engine, options);
#endif
#ifdef JP_WITH_RENDER
  InstallRender(engine, options);
#endif
#ifdef JP_WITH_UI
  InstallUi(engine, options);
#endif
#ifdef JP_WITH_SOUND
  InstallSound(engine, options);
#endif
#ifdef JP_WITH_OVERLAY
  InstallOverlay(engine, options);
#endif
  engine.AddModule(std::make_unique<ServicesPump>());
}

}  // namespace jp
