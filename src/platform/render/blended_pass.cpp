/*
 * Textured items go first with depth writes on, so they can hide blended items behind them;
 * blended items are then sorted in place and drawn without depth writes, so they don't hide one
 * another.
 */
#include "platform/render/blended_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/render/mesh_drawing.h"

namespace jp {

void DrawBlendedPass(const SceneView& view, DrawList& list, const GlPrograms& programs) {
  if (!view.camera) return;
  glEnable(GL_BLEND);
  glDepthMask(GL_TRUE);
  MeshDrawer meshes(view, programs);
  for (const DrawItem& it : list.textured) meshes.Draw(it);
  std::stable_sort(list.blended.begin(), list.blended.end(), [](const DrawItem& a, const DrawItem& b) {
    if (std::abs(a.depth - b.depth) > 1e-3f) return a.depth > b.depth;
    return a.order < b.order;
  });
  glDepthMask(GL_FALSE);
  for (const DrawItem& it : list.blended) meshes.Draw(it);
}

}  // namespace jp
