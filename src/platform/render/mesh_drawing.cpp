#include "platform/render/mesh_drawing.h"

#include <glm/gtc/type_ptr.hpp>

namespace jp {

MeshDrawer::~MeshDrawer() {
  if (cull_) glDisable(GL_CULL_FACE);
}

void MeshDrawer::Draw(const DrawItem& it) {
  const RenderSettings* rs = view_.settings;
  const unsigned features = (it.tex ? kMeshTextured : 0u) | (it.unlit ? kMeshUnlit : it.vertexLit ? kMeshVertexLit : 0u) |
                            (rs && rs->fog ? kMeshFog : 0u);
  MeshProgram* p = programs_.Mesh(features);
  if (!p) return;
  if (p != current_) {
    glUseProgram(p->id);
    current_ = p;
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
  glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(it.model));
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
  glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, glm::value_ptr(nm));
  glUniform4fv(p->color, 1, glm::value_ptr(it.color));
  glUniform3fv(p->emission, 1, glm::value_ptr(it.emission));
  glUniform1f(p->smooth, it.smooth);
  // Triangles run counter-clockwise seen from outside (mesh_data.h); a transform that keeps handedness
  // shows them clockwise on screen, whose y and depth axes make a mirror of the world's.
  const GLenum front = !it.cull ? 0 : glm::determinant(view_.viewProj * it.model) > 0 ? GL_CW : GL_CCW;
  if (front != cull_) {
    if (!front) glDisable(GL_CULL_FACE);
    if (!cull_) glEnable(GL_CULL_FACE);
    if (front) glFrontFace(front);
    cull_ = front;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, it.tex ? it.tex : programs_.white());
  glBindVertexArray(it.mesh->vao);
  glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
  ++Counters().draws;
  Counters().triangles += it.mesh->count / 3;
}

}  // namespace jp
