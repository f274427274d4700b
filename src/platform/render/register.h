#pragma once
#include "platform/core/registry.h"

namespace jp {

// Adds the drawing layer's components: Camera, MeshRenderer, SpriteRenderer, TextMesh, Light,
// RenderSettings, ParticleBurst.
void RegisterRenderTypes(ComponentRegistry& r);

}  // namespace jp
