#include "platform/render/overlay_pass.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/render/overlay.h"
#include "platform/render/rich_text.h"

namespace jp {
namespace {

glm::vec4 Premul(const Color& c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

// Draws one source's items over a rectangle of size pixels (the viewport already set to it).

void DrawOverlayItems(const std::vector<OverlayItem>& items, glm::vec2 size, const GlPrograms& programs, GpuCache& cache) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glm::mat4 ortho = glm::ortho(0.0f, size.x, 0.0f, size.y, -1.0f, 1.0f);

  for (const OverlayItem& it : items) {
    auto at = [&](float u, float v) {
      glm::vec3 p = it.toScreen * glm::vec3(u, v, 1);
      return glm::vec3(p.x, p.y, 0);
    };
    auto quadVerts = [&](glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, glm::vec4 col) {
      FlatVertex a{at(lo.x, lo.y), {uvLo.x, 1 - uvLo.y}, col}, b{at(hi.x, lo.y), {uvHi.x, 1 - uvLo.y}, col};
      FlatVertex c{at(hi.x, hi.y), {uvHi.x, 1 - uvHi.y}, col}, d{at(lo.x, hi.y), {uvLo.x, 1 - uvHi.y}, col};
      return std::vector<FlatVertex>{a, b, c, a, c, d};
    };
    if (it.kind == OverlayItem::Kind::Picture) {
      glm::vec2 lo(0), hi(1);
      float amt = std::clamp(it.fillAmount, 0.0f, 1.0f);
      if (it.fill == FillMethod::Horizontal) {
        if (it.fillOrigin == 1) lo.x = 1 - amt;
        else hi.x = amt;
      } else if (it.fill == FillMethod::Vertical) {
        if (it.fillOrigin == 1) lo.y = 1 - amt;
        else hi.y = amt;
      }
      if (hi.x <= lo.x || hi.y <= lo.y || (it.fill == FillMethod::Radial && amt <= 0)) continue;
      GLuint tex = 0;
      if (it.sprite) {
        Texture* t = cache.SpriteTexture(*it.sprite, int(std::ceil(std::abs(it.sizePixels.x))), int(std::ceil(std::abs(it.sizePixels.y))),
                                         TextureUse::Interface);
        if (!t) continue;
        tex = t->id;
      }
      glm::vec4 radial(0);
      if (it.fill == FillMethod::Radial && amt < 1) {
        const float starts[4] = {-1.5707963f, 0.0f, 1.5707963f, 3.1415926f};
        radial = {1, amt, starts[std::clamp(it.fillOrigin, 0, 3)], it.fillClockwise ? 1.0f : -1.0f};
      }
      programs.DrawFlat(quadVerts(lo, hi, lo, hi, Premul(it.color)), tex ? FlatMode::Textured : FlatMode::Plain, tex, radial, ortho);
    } else if (it.kind == OverlayItem::Kind::Text) {
      if (it.text.empty() || it.sizePixels.x <= 0 || it.sizePixels.y <= 0) continue;
      Color base{it.color.r, it.color.g, it.color.b, 1};
      std::vector<TextRun> runs = LabelRuns(it.text, it.richText, it.bold, base, it.fontPixels);
      int col = it.alignment % 3, row = it.alignment / 3;
      int wrap = it.wrap ? int(std::floor(it.sizePixels.x)) : 0;
      std::string key = "t2|" + std::to_string(wrap) + "|" + std::to_string(col) + RunsKey(runs);
      Texture* t = cache.TextTexture(key, runs, wrap, col, TextureUse::Interface);
      if (!t) continue;
      glm::vec2 rect = it.sizePixels;
      float x0 = col == 0 ? 0 : col == 1 ? (rect.x - float(t->width)) / 2 : rect.x - float(t->width);
      float y0 = row == 0 ? rect.y - float(t->height) : row == 1 ? (rect.y - float(t->height)) / 2 : 0;
      // Whole pixels keep the glyphs as sharp as they were rasterised.
      glm::vec3 origin = it.toScreen * glm::vec3(x0 / rect.x, y0 / rect.y, 1);
      glm::vec2 snap = glm::round(glm::vec2(origin)) - glm::vec2(origin);
      glm::vec2 lo(x0 / rect.x, y0 / rect.y), hi((x0 + float(t->width)) / rect.x, (y0 + float(t->height)) / rect.y);
      // Text that does not fit its rectangle is cut at the rectangle's edges, never drawn outside it.
      glm::vec2 span = hi - lo;
      glm::vec2 clo = glm::max(lo, glm::vec2(0)), chi = glm::min(hi, glm::vec2(1));
      if (chi.x <= clo.x || chi.y <= clo.y) continue;
      glm::vec2 uvLo = (clo - lo) / span, uvHi = (chi - lo) / span;
      auto v = quadVerts(clo, chi, uvLo, uvHi, glm::vec4(it.color.a));
      for (auto& fv : v) fv.pos += glm::vec3(snap, 0);
      programs.DrawFlat(v, FlatMode::Textured, t->id, glm::vec4(0), ortho);
    } else {
      programs.DrawFlat(quadVerts({0, 0}, {1, 1}, {0, 0}, {1, 1}, Premul(it.color)), FlatMode::SoftDot, 0, glm::vec4(0), ortho);
    }
  }
}

}  // namespace

void DrawOverlayPass(glm::ivec4 gameArea, glm::ivec4 screen, const GlPrograms& programs, GpuCache& cache) {
  for (auto& m : Engine::Get().modules())
    if (auto* src = dynamic_cast<OverlaySource*>(m.get())) {
      std::vector<OverlayItem> items;
      src->CollectOverlay(items);
      if (items.empty()) continue;
      const glm::ivec4 r = src->coversWholeScreen() ? screen : gameArea;
      glViewport(r.x, r.y, r.z, r.w);
      glScissor(r.x, r.y, r.z, r.w);
      DrawOverlayItems(items, glm::vec2(r.z, r.w), programs, cache);
    }
  glViewport(gameArea.x, gameArea.y, gameArea.z, gameArea.w);
  glScissor(gameArea.x, gameArea.y, gameArea.z, gameArea.w);
}

}  // namespace jp
