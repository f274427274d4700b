/*
 * Turns draw items into GL calls with the mesh program. Draw and DrawInstanced work out the
 * feature bits from the item and the scene settings, have Use put the matching variant in use,
 * then set culling, texture and vertex array before the call. The current program and cull state
 * are remembered across calls, so GL state is touched only on a change; other code must not switch
 * either while a drawer is alive.
 */
#include "platform/render/mesh_drawing.h"

#include <glm/gtc/type_ptr.hpp>

namespace jp {

MeshDrawer::~MeshDrawer() {
  if (cull_) glDisable(GL_CULL_FACE);
}

MeshProgram* MeshDrawer::Use(unsigned features) {
  const RenderSettings* rs = view_.settings;
  MeshProgram* p = programs_.Mesh(features);
  if (!p) return nullptr;
  if (p != current_) {
    glUseProgram(p->id);
    current_ = p;
    // The stamp lives in the program, not in this drawer, so a second pass of the same frame finds
    // the camera and light already set and skips the uploads.
    if (p->frameSet != view_.frame) {
      p->frameSet = view_.frame;
      glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(view_.viewProj));
      glUniform3fv(p->lightDir, 1, glm::value_ptr(view_.lightDir));
      glUniform3fv(p->lightColor, 1, glm::value_ptr(view_.lightColor));
      glUniform3fv(p->ambient, 1, glm::value_ptr(view_.ambient));
      glUniform3fv(p->skyColor, 1, glm::value_ptr(view_.skyColor));
      glUniform3fv(p->camPos, 1, glm::value_ptr(view_.position));
      if (rs) {
        glUniform3f(p->fogColor, rs->fogColor.r, rs->fogColor.g, rs->fogColor.b);
        glUniform2f(p->fogRange, rs->fogStart, rs->fogEnd);
      }
    }
  }
  return p;
}

GLenum MeshDrawer::FrontOf(const DrawItem& it) const {
  // Triangles run counter-clockwise seen from outside (mesh_data.h); a transform that keeps handedness
  // shows them clockwise on screen, whose y and depth axes make a mirror of the world's.
  return !it.cull ? 0 : glm::determinant(view_.viewProj * it.model) > 0 ? GL_CW : GL_CCW;
}

void MeshDrawer::Cull(GLenum front) {
  if (front == cull_) return;
  // Past the early return the old and new values differ, so just one of disable and enable can
  // run; going from GL_CW to GL_CCW runs neither and only flips the front face.
  if (!front) glDisable(GL_CULL_FACE);
  if (!cull_) glEnable(GL_CULL_FACE);
  if (front) glFrontFace(front);
  cull_ = front;
}

void MeshDrawer::Draw(const DrawItem& it) {
  const RenderSettings* rs = view_.settings;
  const unsigned features = (it.tex ? kMeshTextured : 0u) | (it.unlit ? kMeshUnlit : it.vertexLit ? kMeshVertexLit : 0u) |
                            (rs && rs->fog ? kMeshFog : 0u);
  MeshProgram* p = Use(features);
  if (!p) return;
  glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(it.model));
  // The inverse transpose keeps normals at right angles to a stretched surface: a scale of (2, 1,
  // 1) scales normals by (0.5, 1, 1).
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
  glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, glm::value_ptr(nm));
  glUniform4fv(p->color, 1, glm::value_ptr(it.color));
  glUniform3fv(p->emission, 1, glm::value_ptr(it.emission));
  glUniform1f(p->smooth, it.smooth);
  Cull(FrontOf(it));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, it.tex ? it.tex : programs_.white());
  glBindVertexArray(it.mesh->vao);
  glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
  ++Counters().draws;
  Counters().triangles += it.mesh->count / 3;
}

void MeshDrawer::DrawInstanced(const std::vector<const DrawItem*>& items, GLuint instances) {
  if (items.empty()) return;
  // The first item's texture, lighting, mesh and front face stand for the whole group; only model,
  // colour, emission and smoothness vary per copy.
  const DrawItem& first = *items.front();
  const RenderSettings* rs = view_.settings;
  const unsigned features = kMeshInstanced | (first.tex ? kMeshTextured : 0u) |
                            (first.unlit ? kMeshUnlit : first.vertexLit ? kMeshVertexLit : 0u) | (rs && rs->fog ? kMeshFog : 0u);
  if (!Use(features)) return;
  std::vector<MeshInstance> copies;
  copies.reserve(items.size());
  for (const DrawItem* it : items) copies.push_back({it->model, it->color, glm::vec4(it->emission, it->smooth)});
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(copies.size() * sizeof(MeshInstance)), copies.data(), GL_STREAM_DRAW);
  Cull(FrontOf(first));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, first.tex ? first.tex : programs_.white());
  glBindVertexArray(first.mesh->instancedVao);
  glDrawElementsInstanced(GL_TRIANGLES, first.mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(copies.size()));
  ++Counters().draws;
  Counters().triangles += (long long)(first.mesh->count / 3) * (long long)copies.size();
}

}  // namespace jp
