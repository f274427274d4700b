#pragma once
// The third pass of a drawn frame (internal to the layer): the 3D scene's particles, soft dots facing the
// camera, blended over everything before them and hidden behind nearer opaque things.
#include "platform/render/draw_list.h"
#include "platform/render/gl_programs.h"

namespace jp {

// Draws list.dots; leaves depth writes on again.
void DrawEffectsPass(const SceneView& view, const DrawList& list, const GlPrograms& programs);

}  // namespace jp
