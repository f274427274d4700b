#include "app/component_table.h"

#include "audio/register.h"
#include "booths/aiming/register.h"
#include "booths/kit/register.h"
#include "booths/throwing/register.h"
#include "claw/register.h"
#include "frame/booth_table.h"
#include "frame/key_press.h"
#include "frame/register.h"
#include "platform/anim/register.h"
#include "platform/core/registry.h"
#include "platform/input/install.h"
#include "platform/overlay/install.h"
#include "platform/physics/install.h"
#include "platform/physics/register.h"
#include "platform/picking/install.h"
#include "platform/render/install.h"
#include "platform/render/register.h"
#include "platform/services/services_pump.h"
#include "platform/storage/save_retry.h"
#include "platform/sound/install.h"
#include "platform/sound/register.h"
#include "platform/ui/install.h"
#include "platform/ui/register.h"
#include "services/register.h"
#include "text/register.h"

// Each layer lists its component types in its register.cpp and installs its backend in its install.h.
namespace jp {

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
  RegisterBoothKitTypes(r);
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
  InstallServicesPump(engine);
  InstallSaveRetry(engine);
}

}  // namespace jp
