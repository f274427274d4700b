#pragma once
// Drawing with the lit mesh program, shared by the opaque and blended passes (internal to the layer).
#include "platform/render/draw_list.h"
#include "platform/render/gl_programs.h"

namespace jp {

// Puts the mesh program in use with this frame's camera, light and fog.
void UseMeshProgram(const SceneView& view, const GlPrograms& programs);
// Draws one item with the mesh program (in use), into the current blend and depth state.
void DrawMeshItem(const DrawItem& item, const GlPrograms& programs);

}  // namespace jp
