#pragma once
// Drawing with the lit mesh program, shared by the opaque and blended passes (internal to the layer).
#include "platform/render/draw_list.h"
#include "platform/render/gl_programs.h"

namespace jp {

// Draws items with the variant of the mesh program each needs, giving a variant this frame's camera,
// light and fog the first time the frame uses it, and leaves out the back faces of items that cull.
// Lives for one pass; face culling is off again when it ends.
class MeshDrawer {
public:
  MeshDrawer(const SceneView& view, const GlPrograms& programs) : view_(view), programs_(programs) {}
  ~MeshDrawer();
  MeshDrawer(const MeshDrawer&) = delete;
  MeshDrawer& operator=(const MeshDrawer&) = delete;
  // Draws one item into the current blend and depth state.
  void Draw(const DrawItem& item);
  // Draws items of one mesh, texture, lighting and front face (FrontOf) in one instanced call, their
  // copies uploaded to the instance buffer.
  void DrawInstanced(const std::vector<const DrawItem*>& items, GLuint instances);
  // The face culling an item asks for: GL_CW or GL_CCW, 0 for both sides.
  GLenum FrontOf(const DrawItem& item) const;

private:
  // The program variant of these features with this frame's uniforms, in use; null when it failed.
  MeshProgram* Use(unsigned features);
  void Cull(GLenum front);
  const SceneView& view_;
  const GlPrograms& programs_;
  MeshProgram* current_ = nullptr;
  GLenum cull_ = 0;  // the front face while culling, 0 while drawing both sides
};

}  // namespace jp
