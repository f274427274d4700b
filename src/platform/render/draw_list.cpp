/*
 * Turns the running scene into plain data for one drawn frame. MakeSceneView reads the main
 * camera, light and render settings; CollectDrawList then walks the engine's components, gets
 * their meshes and textures through the GpuCache and sorts the results into opaque, textured,
 * blended and particle lists. SceneSignature flattens the same view and list into one vector, so
 * two frames are compared by comparing vectors. With no camera the list stays empty and the
 * signature records only that.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/render/rich_text.h"
#include "platform/render/signature.h"

namespace jp {
namespace {

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
glm::vec4 Premul(const Color& c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

// The count goes first so that equal items in different lists stay distinct: one opaque item and
// nothing else begins with 1, one blended item begins with 0, 0. Meshes are told apart by address,
// not by content.
void PutItems(std::vector<uint32_t>& out, const std::vector<DrawItem>& items) {
  AppendBits(out, uint32_t(items.size()));
  for (const DrawItem& it : items) {
    AppendBits(out, it.model);
    AppendBits(out, it.color);
    AppendBits(out, it.emission);
    AppendBits(out, it.smooth);
    const uint64_t mesh = reinterpret_cast<uintptr_t>(it.mesh);
    AppendBits(out, mesh);
    AppendBits(out, uint32_t(it.tex));
    // Three flags share one word: unlit is 1, cull is 2, vertexLit is 4, so a culled, vertex-lit
    // mesh gives 6.
    AppendBits(out, uint32_t(it.unlit) | uint32_t(it.cull) << 1 | uint32_t(it.vertexLit) << 2);
    AppendBits(out, it.order);
  }
}

}  // namespace

std::vector<uint32_t> SceneSignature(const SceneView& view, const DrawList& list) {
  std::vector<uint32_t> s;
  // An estimate that only saves reallocations. An item takes about 30 words, 16 of them its
  // matrix, and a particle vertex 9: position 3, texture coordinates 2, colour 4.
  s.reserve(32 + (list.opaque.size() + list.textured.size() + list.blended.size()) * 30 + list.dots.size() * 9);
  AppendBits(s, uint32_t(view.camera != nullptr));
  if (!view.camera) return s;
  AppendBits(s, view.viewport);
  AppendBits(s, view.viewProj);
  AppendBits(s, view.position);
  AppendBits(s, view.lightDir);
  AppendBits(s, view.lightColor);
  AppendBits(s, view.ambient);
  AppendBits(s, view.skyColor);
  AppendBits(s, view.camera->backgroundColor);
  if (const RenderSettings* rs = view.settings) {
    AppendBits(s, uint32_t(rs->sky) | uint32_t(rs->fog) << 1);
    AppendBits(s, rs->skyTopColor);
    AppendBits(s, rs->skyHorizonColor);
    AppendBits(s, rs->ambientColor);
    AppendBits(s, rs->fogColor);
    AppendBits(s, rs->fogStart);
    AppendBits(s, rs->fogEnd);
  } else {
    // The flags word above is at most 3, so all ones cannot be mistaken for settings that exist.
    AppendBits(s, uint32_t(0xffffffffu));
  }
  PutItems(s, list.opaque);
  PutItems(s, list.textured);
  PutItems(s, list.blended);
  AppendBits(s, uint32_t(list.dots.size()));
  for (const FlatVertex& v : list.dots) AppendBits(s, v);
  return s;
}

SceneView MakeSceneView(glm::ivec4 viewport, long long frame) {
  SceneView v;
  v.frame = frame;
  v.camera = Camera::main();
  v.settings = RenderSettings::current();
  v.viewport = viewport;
  // The matrices and lighting keep their defaults here; callers test camera before they use them.
  if (!v.camera) return v;
  v.viewProj = v.camera->viewProjectionMatrix();
  v.position = v.camera->transform().position();
  v.forward = v.camera->forward();
  Light* light = Light::main();
  RenderSettings* rs = v.settings;
  // With no light in the scene, a fixed one shines down at an angle; it is normalised because its
  // raw length is not 1.
  v.lightDir = light ? light->transform().forward() : glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
  v.lightColor = light ? Rgb(light->color) * light->intensity : glm::vec3(0.9f);
  v.ambient = rs ? Rgb(rs->ambientColor) : glm::vec3(0.42f, 0.45f, 0.52f);
  v.skyColor = rs ? Rgb(rs->skyTopColor) : glm::vec3(0.6f, 0.7f, 0.9f);
  return v;
}

DrawList CollectDrawList(const SceneView& view, GpuCache& cache) {
  DrawList out;
  const Camera* cam = view.camera;
  if (!cam) return out;
  const GpuMesh* quad = cache.Mesh("quad");
  const glm::vec3 camPos = view.position, camFwd = view.forward;
  const float tanHalf = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  // Pixels that one world unit covers at p; viewport.w is the area's height. With a 60 degree
  // field of view, tanHalf is 0.577, so at 5 m a 2436 pixel high area gives 2436 / (2 * 5 *
  // 0.577), about 422.
  auto pixelsPerMetre = [&](const glm::vec3& p) {
    if (cam->orthographic) return float(view.viewport.w) / (2 * std::max(cam->orthographicSize, 1e-3f));
    // Things at or behind the camera count as 5 cm away, which keeps the division from reaching
    // zero or turning negative.
    float d = std::max(glm::dot(p - camPos, camFwd), 0.05f);
    return float(view.viewport.w) / (2 * d * tanHalf);
  };
  const glm::vec3 right = cam->transform().right(), up = cam->transform().up();

  for (Component* c : Engine::Get().allComponents()) {
    if (!c || !c->isActiveAndEnabled() || c->destroying()) continue;
    if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      glm::mat4 model = mr->transform().localToWorldMatrix();
      // As many triangles as the size it covers on screen shows: a plush's eye needs no 1,920.
      const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                     glm::length(glm::vec3(model[2]))});
      const float across = scale * pixelsPerMetre(glm::vec3(model[3]));
      const GpuMesh* m = cache.Mesh(mr->mesh, MeshDetailFor(across));
      if (!m) continue;
      const Material& mat = mr->material;
      GLuint tex = 0;
      bool seeThroughTexels = false;
      if (mat.texture) {
        // The width is held to 64..1024 and the height follows the texture's shape: 2048 x 1024
        // becomes 1024 x 512.
        int w = std::min(1024, std::max(64, mat.texture->width()));
        int h = std::max(1, int(std::lround(float(w) * float(mat.texture->height()) / float(std::max(1, mat.texture->width())))));
        // If the cache has no texture to give, the mesh is still drawn, untextured, and can still
        // go to the opaque list.
        if (Texture* t = cache.SpriteTexture(*mat.texture, w, h)) {
          tex = t->id;
          seeThroughTexels = !t->opaque;
        }
      }
      DrawItem it{glm::dot(glm::vec3(model[3]) - camPos, camFwd), model, m, mat.color.vec(), Rgb(mat.emission), tex,
                  mat.smoothness, false, 0};
      // A matte surface's light changes slowly across it and a small thing has few pixels to show a
      // highlight: both are lit at their vertices, most of a frame's fragments at a fraction of the cost.
      it.vertexLit = mat.smoothness < 0.5f || across < 48;
      const bool blended = mat.color.a < 0.999f;
      if (!blended && !seeThroughTexels && m->closed) {
        // Wholly between the clip planes, the camera sees only the outside of a closed surface: its back
        // faces lie behind its front faces, and leaving them out halves the pixels shaded.
        float nearest = 1e30f, farthest = -1e30f;
        // The bits of k pick the corner: 5 is hi.x, lo.y, hi.z. Depth changes linearly through the
        // box, so its extremes lie at corners and eight tests bound the whole mesh, however it is
        // turned.
        for (int k = 0; k < 8; ++k) {
          const glm::vec3 corner(k & 1 ? m->hi.x : m->lo.x, k & 2 ? m->hi.y : m->lo.y, k & 4 ? m->hi.z : m->lo.z);
          const float d = glm::dot(glm::vec3(model * glm::vec4(corner, 1)) - camPos, camFwd);
          nearest = std::min(nearest, d);
          farthest = std::max(farthest, d);
        }
        it.cull = nearest > cam->nearClipPlane && farthest < cam->farClipPlane;
      }
      (blended ? out.blended : seeThroughTexels ? out.textured : out.opaque).push_back(it);
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) {
      // Sprites and 3D text are both drawn on the shared quad, so neither can be listed without
      // it.
      if (!sr->sprite || !quad) continue;
      const Sprite& s = *sr->sprite;
      float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
      glm::vec2 size(float(s.width()) / ppu, float(s.height()) / ppu);
      glm::mat4 world = sr->transform().localToWorldMatrix();
      glm::vec3 pos(world[3]);
      float scaleY = glm::length(glm::vec3(world[1]));
      // Rasterised near the size it covers on screen, in steps so that small motion reuses the texture.
      float need = size.y * scaleY * pixelsPerMetre(pos);
      // Doubles from 32 until it covers the need, up to 1024: a need of 300 pixels gives 512, and
      // so does anything from 257 to 512.
      int h = 32;
      while (h < need && h < 1024) h *= 2;
      int w = std::max(1, int(std::lround(float(h) * size.x / std::max(size.y, 1e-4f))));
      Texture* t = cache.SpriteTexture(s, w, h);
      if (!t) continue;
      // Flipping is a negative scale, which reverses the quad's winding; cull keeps its default of
      // false for these items.
      glm::mat4 model = world * glm::scale(glm::mat4(1), glm::vec3(size.x * (sr->flipX ? -1.f : 1.f), size.y * (sr->flipY ? -1.f : 1.f), 1));
      out.blended.push_back({glm::dot(pos - camPos, camFwd), model, quad, sr->color.vec(), glm::vec3(0), t->id, 0, true, sr->sortingOrder});
    } else if (auto* tm = dynamic_cast<TextMesh*>(c)) {
      if (tm->text.empty() || !quad) continue;
      const float rasterPx = 72;
      // The base colour is parsed with alpha 1 and the real alpha goes into the item's colour
      // below, so a fading text keeps the same runs.
      auto runs = ParseRichText(tm->text, Color{tm->color.r, tm->color.g, tm->color.b, 1}, rasterPx);
      if (tm->bold)
        for (auto& r : runs) r.bold = true;
      std::string key = "t3|" + std::to_string(tm->alignment) + RunsKey(runs);
      Texture* t = cache.TextTexture(key, runs, 0, tm->alignment);
      // The line height divides the character size next, so it must be positive.
      if (!t || t->lineHeight <= 0) continue;
      float mpp = tm->characterSize / float(t->lineHeight);
      // Text that is too wide is shrunk as a whole, never stretched: 900 pixels at 0.005 would be
      // 4.5 wide, so a maxWidth of 3 lowers the scale to 0.00333.
      if (tm->maxWidth > 0 && float(t->width) * mpp > tm->maxWidth) mpp = tm->maxWidth / float(t->width);
      glm::vec2 size(float(t->width) * mpp, float(t->height) * mpp);
      int a = int(tm->anchor);
      // The anchor is read as a 3 by 3 grid, column a % 3 and row a / 3. Anchor 0 shifts the quad
      // right and down by half its size, 4 leaves it in place, and 8 shifts it left and up.
      glm::vec2 off((a % 3 == 0) ? size.x / 2 : (a % 3 == 2) ? -size.x / 2 : 0, (a / 3 == 0) ? -size.y / 2 : (a / 3 == 2) ? size.y / 2 : 0);
      glm::mat4 world = tm->transform().localToWorldMatrix();
      // The offset is already in the text's own units, so it is applied outside the scale by size,
      // which would otherwise multiply it again.
      glm::mat4 model = world * glm::translate(glm::mat4(1), glm::vec3(off, 0)) * glm::scale(glm::mat4(1), glm::vec3(size, 1));
      out.blended.push_back({glm::dot(glm::vec3(world[3]) - camPos, camFwd), model, quad, glm::vec4(1, 1, 1, tm->color.a), glm::vec3(0),
                             t->id, 0, true, 0});
    } else if (auto* pb = dynamic_cast<ParticleBurst*>(c)) {
      if (pb->interfaceSpace) continue;  // the interface draws those
      for (int i = 0; i < pb->count; ++i) {
        glm::vec3 p;
        Color col;
        float d;
        if (!pb->Particle(i, p, col, d)) continue;
        // Particle vertices carry premultiplied colour, unlike the straight alpha of a DrawItem:
        // (1, 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0, 0.5).
        glm::vec4 pc = Premul(col);
        glm::vec3 r = right * (d * 0.5f), u = up * (d * 0.5f);
        // d is the full width, so each corner lies half of it along the camera's right and up. The
        // two triangles share the diagonal from q[0] to q[2].
        FlatVertex q[4] = {{p - r - u, {0, 0}, pc}, {p + r - u, {1, 0}, pc}, {p + r + u, {1, 1}, pc}, {p - r + u, {0, 1}, pc}};
        out.dots.insert(out.dots.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
      }
    }
  }
  out.instances = cache.instances();  // made with the first mesh
  return out;
}

}  // namespace jp
