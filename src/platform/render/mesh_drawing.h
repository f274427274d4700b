#pragma once
// Drawing with the lit mesh program, shared by the opaque and blended passes (internal to the layer).
#include "platform/render/draw_list.h"
#include "platform/render/gl_programs.h"

namespace jp {

// Draws items with the variant of the mesh program each needs, giving a variant this frame's camera,
// light and fog the first time the frame uses it. Lives for one pass.
class MeshDrawer {
public:
  MeshDrawer(const SceneView& view, const GlPrograms& programs) : view_(view), programs_(programs) {}
  // Draws one item into the current blend and depth state.
  void Draw(const DrawItem& item);

private:
  const SceneView& view_;
  const GlPrograms& programs_;
  MeshProgram* current_ = nullptr;
};

}  // namespace jp
