#include "app/component_table.h"

#include "platform/core/registry.h"

// Each engine layer lists its component types and installs its backend; a layer still being written
// is simply left out of the table until its header exists.
#if __has_include("platform/physics/register.h")
#include "platform/physics/register.h"
#define JP_HAS_PHYSICS 1
#endif
#if __has_include("platform/physics/install.h")
#include "platform/physics/install.h"
#define JP_HAS_PHYSICS_INSTALL 1
#endif
#if __has_include("platform/input/install.h")
#include "platform/input/install.h"
#define JP_HAS_INPUT_INSTALL 1
#endif
#if __has_include("platform/render/register.h")
#include "platform/render/register.h"
#define JP_HAS_RENDER 1
#endif
#if __has_include("platform/render/install.h")
#include "platform/render/install.h"
#define JP_HAS_RENDER_INSTALL 1
#endif
#if __has_include("platform/ui/register.h")
#include "platform/ui/register.h"
#define JP_HAS_UI 1
#endif
#if __has_include("platform/ui/install.h")
#include "platform/ui/install.h"
#define JP_HAS_UI_INSTALL 1
#endif
#if __has_include("platform/anim/register.h")
#include "platform/anim/register.h"
#define JP_HAS_ANIM 1
#endif
#if __has_include("platform/sound/register.h")
#include "platform/sound/register.h"
#define JP_HAS_SOUND 1
#endif
#if __has_include("platform/sound/install.h")
#include "platform/sound/install.h"
#define JP_HAS_SOUND_INSTALL 1
#endif

namespace jp {

void RegisterAllComponentTypes() {
  [[maybe_unused]] ComponentRegistry& r = Components();
#ifdef JP_HAS_PHYSICS
  RegisterPhysicsTypes(r);
#endif
#ifdef JP_HAS_RENDER
  RegisterRenderTypes(r);
#endif
#ifdef JP_HAS_UI
  RegisterUiTypes(r);
#endif
#ifdef JP_HAS_ANIM
  RegisterAnimTypes(r);
#endif
#ifdef JP_HAS_SOUND
  RegisterSoundTypes(r);
#endif
}

void InstallModules([[maybe_unused]] Engine& engine, [[maybe_unused]] const RunOptions& options) {
  // Order matters: input first (frame step 1), then physics, interface, drawing, sound.
#ifdef JP_HAS_INPUT_INSTALL
  InstallInput(engine, options);
#endif
#ifdef JP_HAS_PHYSICS_INSTALL
  InstallPhysics(engine, options);
#endif
#ifdef JP_HAS_UI_INSTALL
  InstallUi(engine, options);
#endif
#ifdef JP_HAS_RENDER_INSTALL
  InstallRender(engine, options);
#endif
#ifdef JP_HAS_SOUND_INSTALL
  InstallSound(engine, options);
#endif
}

}  // namespace jp
