#include "platform/render/mesh_drawing.h"

#include <glm/gtc/type_ptr.hpp>

namespace jp {

void UseMeshProgram(const SceneView& view, const GlPrograms& programs) {
  const GLuint p = programs.mesh();
  const RenderSettings* rs = view.settings;
  auto U = [p](const char* name) { return GlPrograms::U(p, name); };
  glUseProgram(p);
  glUniformMatrix4fv(U("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
  glUniform3fv(U("uLightDir"), 1, glm::value_ptr(view.lightDir));
  glUniform3fv(U("uLightColor"), 1, glm::value_ptr(view.lightColor));
  glUniform3fv(U("uAmbient"), 1, glm::value_ptr(view.ambient));
  glUniform3fv(U("uSkyColor"), 1, glm::value_ptr(view.skyColor));
  glUniform3fv(U("uCamPos"), 1, glm::value_ptr(view.position));
  glUniform1f(U("uFogOn"), rs && rs->fog ? 1.0f : 0.0f);
  if (rs) {
    glUniform3f(U("uFogColor"), rs->fogColor.r, rs->fogColor.g, rs->fogColor.b);
    glUniform2f(U("uFogRange"), rs->fogStart, rs->fogEnd);
  }
  glUniform1i(U("uTex"), 0);
}

void DrawMeshItem(const DrawItem& it, const GlPrograms& programs) {
  const GLuint p = programs.mesh();
  auto U = [p](const char* name) { return GlPrograms::U(p, name); };
  glUniformMatrix4fv(U("uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
  glUniformMatrix3fv(U("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
  glUniform4fv(U("uColor"), 1, glm::value_ptr(it.color));
  glUniform3fv(U("uEmission"), 1, glm::value_ptr(it.emission));
  glUniform1f(U("uUseTex"), it.tex ? 1.0f : 0.0f);
  glUniform1f(U("uSmooth"), it.smooth);
  glUniform1f(U("uUnlit"), it.unlit ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, it.tex ? it.tex : programs.white());
  glBindVertexArray(it.mesh->vao);
  glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
}

}  // namespace jp
