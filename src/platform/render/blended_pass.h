#pragma once
// The second pass of a drawn frame (internal to the layer): what may be see-through, blended over the
// opaque scene - textured meshes in scene order, then transparent meshes, sprites and 3D text from the
// farthest to the nearest.
#include "platform/render/draw_list.h"
#include "platform/render/gl_programs.h"

namespace jp {

// Draws list.textured, then list.blended (sorted here by depth, then sorting order). Leaves depth writes
// off for the effects.
void DrawBlendedPass(const SceneView& view, DrawList& list, const GlPrograms& programs);

}  // namespace jp
