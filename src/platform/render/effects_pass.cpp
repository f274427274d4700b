/*
 * Draws the particle dots through the flat program's soft-dot variant, or nothing without a
 * camera.
 */
#include "platform/render/effects_pass.h"

namespace jp {

void DrawEffectsPass(const SceneView& view, const DrawList& list, const GlPrograms& programs) {
  if (!view.camera) return;
  programs.DrawFlat(list.dots, FlatMode::SoftDot, 0, glm::vec4(0), view.viewProj);
  glDepthMask(GL_TRUE);
}

}  // namespace jp
