#pragma once
// The first pass of a drawn frame (internal to the layer): the target cleared to the camera's background,
// the plain opaque meshes, then the sky behind them.
#include "platform/render/draw_list.h"
#include "platform/render/gl_programs.h"

namespace jp {

// Clears colour and depth; with a camera draws list.opaque (sorted here, nearest first) unblended and the
// sky where they left the background. Leaves depth testing on.
void DrawOpaquePass(const SceneView& view, DrawList& list, const GlPrograms& programs);

}  // namespace jp
