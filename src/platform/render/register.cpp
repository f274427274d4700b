/*
 * Ties each drawing component's C++ type to its registered text name; a new component type needs
 * its own line here.
 */
#include "platform/render/register.h"

#include "platform/render/camera.h"
#include "platform/render/renderers.h"

namespace jp {

void RegisterRenderTypes(ComponentRegistry& r) {
  r.Add<Camera>("Camera");
  r.Add<MeshRenderer>("MeshRenderer");
  r.Add<SpriteRenderer>("SpriteRenderer");
  r.Add<TextMesh>("TextMesh");
  r.Add<Light>("Light");
  r.Add<RenderSettings>("RenderSettings");
  r.Add<ParticleBurst>("ParticleBurst");
}

}  // namespace jp
