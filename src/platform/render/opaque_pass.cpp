#include "platform/render/opaque_pass.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/mesh_drawing.h"

namespace jp {
namespace {

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The sky after the opaque meshes, behind them: software GL shades only the pixels they leave.
void DrawSky(const SceneView& view, const GlPrograms& programs) {
  const RenderSettings* rs = view.settings;
  if (!rs || !rs->sky) return;
  const GLuint p = programs.sky();
  // The sky is tested against depth but must not write it, so the meshes' depths stay as they are
  // for later drawing.
  glDepthMask(GL_FALSE);
  glUseProgram(p);
  const glm::mat4 inv = glm::inverse(view.viewProj);
  glUniformMatrix4fv(GlPrograms::U(p, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(GlPrograms::U(p, "uTop"), 1, glm::value_ptr(Rgb(rs->skyTopColor)));
  glUniform3fv(GlPrograms::U(p, "uHorizon"), 1, glm::value_ptr(Rgb(rs->skyHorizonColor)));
  // Below the horizon the colour is derived, not set: horizon 1.0 and ambient 0.5 give 0.55 + 0.1
  // = 0.65 in a channel.
  glm::vec3 ground = Rgb(rs->skyHorizonColor) * 0.55f + Rgb(rs->ambientColor) * 0.2f;
  glUniform3fv(GlPrograms::U(p, "uGround"), 1, glm::value_ptr(ground));
  programs.DrawScreenTriangle();
}

}  // namespace

void DrawOpaquePass(const SceneView& view, DrawList& list, const GlPrograms& programs) {
  Color clear = view.camera ? view.camera->backgroundColor : Color{0.08f, 0.08f, 0.1f, 1};
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!view.camera) return;
  if (view.unseen.z > view.unseen.x && view.unseen.w > view.unseen.y) {
    // The nearest depth there: software GL skips shading a block whose every fragment fails.
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean clipped = glIsEnabled(GL_SCISSOR_TEST);
    glScissor(view.unseen.x, view.unseen.y, view.unseen.z - view.unseen.x, view.unseen.w - view.unseen.y);
    glEnable(GL_SCISSOR_TEST);
    glClearDepthf(0.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(1.0f);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!clipped) glDisable(GL_SCISSOR_TEST);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Nearest first and unblended: what is hidden fails the depth test before it is shaded.
  std::stable_sort(list.opaque.begin(), list.opaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  MeshDrawer meshes(view, programs);
  // Things of one mesh and look (a row of lights, a plush's eyes, a track's rails) go in one instanced
  // draw each, groups in the order of their nearest member and each group nearest first: software GL
  // pays more for a draw than for the few pixels shaded out of order, and depth keeps the picture.
  struct Group {
    const GpuMesh* mesh;
    GLuint tex;
    bool unlit, vertexLit;
    GLenum front;
    std::vector<const DrawItem*> items;
  };
  std::vector<Group> groups;
  std::vector<const DrawItem*> singles;
  for (const DrawItem& it : list.opaque) {
    if (!list.instances) {
      singles.push_back(&it);
      continue;
    }
    const GLenum front = meshes.FrontOf(it);
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return g.mesh == it.mesh && g.tex == it.tex && g.unlit == it.unlit && g.vertexLit == it.vertexLit && g.front == front;
    });
    if (g == groups.end()) groups.push_back({it.mesh, it.tex, it.unlit, it.vertexLit, front, {&it}});
    else g->items.push_back(&it);
  }
  for (const Group& g : groups) {
    if (g.items.size() >= 2) meshes.DrawInstanced(g.items, list.instances);
    else meshes.Draw(*g.items.front());
  }
  for (const DrawItem* it : singles) meshes.Draw(*it);
  DrawSky(view, programs);
}

}  // namespace jp
