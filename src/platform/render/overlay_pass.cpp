/*
 * Gathers the interface's items from the engine's modules, compares and inspects the list, and
 * draws it over the scene as flat quads. CollectOverlayItems brings the items into whole-screen
 * pixels. OverlaySignature and ChangesLittle tell whether a list differs from another, exactly or
 * visibly. CoveringItem and DimmingItem return indexes in the form DrawOverlayPass takes as cover
 * and dimmer, so the list must stay the same between those calls. Pictures and text come as
 * textures from the GpuCache, rasterised for their size on screen.
 */
#include "platform/render/overlay_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/render/overlay.h"
#include "platform/render/rich_text.h"
#include "platform/render/signature.h"

namespace jp {
namespace {

glm::vec4 Premul(const Color& c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

// A plain rectangle across the whole game area (a panel's dimmer, a backdrop) also spans the 3D view
// past its sides, or the scene would show there undimmed.
void SpanSceneWidth(OverlayItem& it, float left) {
  // A picture with a sprite keeps its width, since widening would stretch it. A left of 0 means
  // there is no view to the left of the game area to fill.
  if (it.kind != OverlayItem::Kind::Picture || it.sprite || left <= 0) return;
  glm::mat3& m = it.toScreen;
  // With rotation or skew, a and b below would not be the rectangle's side edges.
  if (m[0][1] != 0 || m[1][0] != 0) return;
  const float a = m[2][0], b = m[2][0] + m[0][0];
  const float right = left + float(Screen::width()), full = float(Screen::fullWidth());
  if (std::min(a, b) > left || std::max(a, b) < right) return;
  // With left 100, a game area 500 wide and a full width of 700, a rectangle from 100 to 600
  // becomes 0 to 700 and its pixel size grows by 1.4.
  it.sizePixels.x *= full / std::max(std::fabs(b - a), 1.0f);
  // A mirrored rectangle stays mirrored: it starts at the full width and runs back to 0.
  m[0][0] = a < b ? full : -full;
  m[2][0] = a < b ? 0 : full;
}

}  // namespace

std::vector<OverlayItem> CollectOverlayItems() {
  std::vector<OverlayItem> items;
  // The interface lies on the game area; the whole screen holds it and a banner's strip below it.
  const glm::vec2 origin(Screen::areaOrigin());
  const glm::mat3 toWhole(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(origin, 1));
  for (auto& m : Engine::Get().modules())
    if (auto* src = dynamic_cast<OverlaySource*>(m.get())) {
      // Modules add to one shared list, so this marks where the current module's items begin and
      // keeps the shift below off those of earlier modules.
      const size_t from = items.size();
      src->CollectOverlay(items);
      if (src->coversWholeScreen() || origin == glm::vec2(0)) continue;
      for (size_t i = from; i < items.size(); ++i) {
        items[i].toScreen = toWhole * items[i].toScreen;
        SpanSceneWidth(items[i], origin.x);
      }
    }
  return items;
}

// Flattens the fields into 32-bit words, so two lists can be compared word by word. A sprite
// counts by its address, not by its picture.
std::vector<uint32_t> OverlaySignature(const std::vector<OverlayItem>& items) {
  std::vector<uint32_t> s;
  s.reserve(items.size() * 32);
  for (const OverlayItem& it : items) {
    // Small fields share one word: kind from bit 0, fill from 4, alignment from 8, origin from 16,
    // flags from 24. The mask stops a negative origin from spilling into the flags.
    AppendBits(s, uint32_t(it.kind) | uint32_t(it.fill) << 4 | uint32_t(it.alignment) << 8 | uint32_t(it.fillOrigin & 0xff) << 16 |
               uint32_t(it.fillClockwise) << 24 | uint32_t(it.wrap) << 25 | uint32_t(it.richText) << 26 | uint32_t(it.bold) << 27);
    AppendBits(s, it.toScreen);
    AppendBits(s, it.sizePixels);
    AppendBits(s, glm::vec4(it.color.r, it.color.g, it.color.b, it.color.a));
    AppendBits(s, it.fillAmount);
    AppendBits(s, it.fontPixels);
    const uintptr_t sprite = reinterpret_cast<uintptr_t>(it.sprite.get());
    AppendBits(s, uint32_t(sprite));
    // The widening to 64 bits comes first because shifting a 32-bit pointer value by 32 is
    // undefined.
    AppendBits(s, uint32_t(uint64_t(sprite) >> 32));
    // The length goes ahead of the text, which is padded with zeros to whole words: 5 bytes take
    // (5 + 3) / 4 = 2 words. It keeps padding distinct from text.
    AppendBits(s, uint32_t(it.text.size()));
    const size_t at = s.size();
    s.resize(at + (it.text.size() + 3) / 4, 0);
    if (!it.text.empty()) std::memcpy(s.data() + at, it.text.data(), it.text.size());
  }
  return s;
}

namespace {

// The sprite must not be null; callers check it first. Sizes are made positive for mirrored items
// and rounded up, so the raster asked for is not smaller than the rectangle.
Texture* PictureTexture(const OverlayItem& it, GpuCache& cache) {
  return cache.SpriteTexture(*it.sprite, int(std::ceil(std::abs(it.sizePixels.x))), int(std::ceil(std::abs(it.sizePixels.y))),
                             TextureUse::Interface);
}

// Whether a quad (quadVerts' six corners) lays its texture's texels one to a pixel, upright, on whole pixels:
// each pixel's centre then falls on a texel's centre, where the smooth filter gives that texel alone.
bool OneTexelAPixel(const std::vector<FlatVertex>& q, glm::ivec2 texels) {
  if (q.size() != 6 || texels.x <= 0 || texels.y <= 0) return false;
  // The corners come in the order a, b, c, a, c, d, so the fourth distinct one is at index 5.
  const FlatVertex &a = q[0], &b = q[1], &c = q[2], &d = q[5];
  auto whole = [](float x) { return std::abs(x - std::round(x)) < 1e-3f; };
  if (a.pos.y != b.pos.y || a.pos.x != d.pos.x || b.pos.x != c.pos.x || d.pos.y != c.pos.y) return false;
  const glm::vec2 size(texels);
  for (const FlatVertex* v : {&a, &c})
    if (!whole(v->pos.x) || !whole(v->pos.y) || !whole(v->uv.x * size.x) || !whole(v->uv.y * size.y)) return false;
  // Only the part of the texture shown counts: u from 0 to 0.5 of 128 texels spans 64, which must
  // lie on 64 pixels.
  const glm::vec2 pixels = glm::abs(glm::vec2(c.pos - a.pos)), spanned = glm::abs(c.uv - a.uv) * size;
  return std::abs(pixels.x - spanned.x) < 1e-3f && std::abs(pixels.y - spanned.y) < 1e-3f;
}

}  // namespace

// A whole picture (no fill cut) on an upright rectangle that holds the whole game area.
bool CoversTheArea(glm::ivec4 viewport, const OverlayItem& it) {
  if (it.kind != OverlayItem::Kind::Picture || (it.fill != FillMethod::None && it.fillAmount < 1)) return false;
  const glm::mat3& m = it.toScreen;
  if (m[0][1] != 0 || m[1][0] != 0) return false;
  const glm::vec2 a(m * glm::vec3(0, 0, 1)), b(m * glm::vec3(1, 1, 1));
  // A mirrored transform swaps the corners, so they are sorted before the comparison. The
  // viewport's x and y play no part: items are measured from its own corner.
  const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return lo.x <= 0 && lo.y <= 0 && hi.x >= float(viewport.z) && hi.y >= float(viewport.w);
}

std::optional<size_t> CoveringItem(glm::ivec4 viewport, const std::vector<OverlayItem>& items, GpuCache& cache) {
  // Searched from the top down, so the result is the highest covering item and the most items can
  // be skipped beneath it.
  for (size_t i = items.size(); i-- > 0;) {
    const OverlayItem& it = items[i];
    if (it.color.a < 1 || !CoversTheArea(viewport, it)) continue;
    if (!it.sprite) return i;  // a plain opaque colour
    if (Texture* t = PictureTexture(it, cache); t && t->opaqueInside) return i;
  }
  return std::nullopt;
}

// Finds the lowest plain, partly transparent rectangle over the whole area, at or after from. Text
// has no sprite either, but CoversTheArea turns it down by its kind.
std::optional<size_t> DimmingItem(glm::ivec4 viewport, const std::vector<OverlayItem>& items, size_t from) {
  for (size_t i = from; i < items.size(); ++i)
    if (!items[i].sprite && items[i].color.a > 0 && items[i].color.a < 1 && CoversTheArea(viewport, items[i])) return i;
  return std::nullopt;
}

// True when the new list would look nearly the same as the one shown. Pass the list that was
// really drawn last: measured against a skipped one, slow movement would never add up to a pixel.
bool ChangesLittle(const std::vector<OverlayItem>& shown, const std::vector<OverlayItem>& now) {
  if (shown.size() != now.size()) return false;
  constexpr float kPixel = 1.0f;
  for (size_t i = 0; i < now.size(); ++i) {
    const OverlayItem &a = shown[i], &b = now[i];
    if (a.kind != b.kind || a.sprite != b.sprite || a.text != b.text || a.fill != b.fill || a.fillOrigin != b.fillOrigin ||
        a.fillClockwise != b.fillClockwise || a.alignment != b.alignment || a.wrap != b.wrap || a.richText != b.richText ||
        a.bold != b.bold)
      return false;
    // Text is rasterised at whole pixel sizes: a font size between two of them draws the same block.
    if (a.kind == OverlayItem::Kind::Text && a.fontPixels != b.fontPixels) {
      const std::vector<TextRun> ra = LabelRuns(a.text, a.richText, a.bold, Color{1, 1, 1, 1}, a.fontPixels);
      const std::vector<TextRun> rb = LabelRuns(b.text, b.richText, b.bold, Color{1, 1, 1, 1}, b.fontPixels);
      if (ra.size() != rb.size()) return false;
      // Runs of 31.6 and 32.4 pixels both round to 32 and count as equal; 32.4 and 32.6 do not.
      for (size_t k = 0; k < ra.size(); ++k)
        if (std::lround(ra[k].size) != std::lround(rb[k].size)) return false;
    }
    // The two low bits of k pick the corner. The transforms are affine, so no point inside moves
    // further than the corner that moves most.
    for (int k = 0; k < 4; ++k) {
      const glm::vec3 corner(float(k & 1), float(k >> 1), 1);
      if (glm::length(glm::vec2(a.toScreen * corner) - glm::vec2(b.toScreen * corner)) >= kPixel) return false;
    }
    const glm::vec4 ca(a.color.r, a.color.g, a.color.b, a.color.a), cb(b.color.r, b.color.g, b.color.b, b.color.a);
    // Colours are compared in steps of 1/255: 0.501 and 0.503 both round to 128.
    if (glm::round(ca * 255.0f) != glm::round(cb * 255.0f)) return false;
    // Turns a change of fill into pixels: on a bar 200 pixels long, 0.500 to 0.504 moves the edge
    // 0.8 pixel and passes, while a radial fill counts the same change as 2.56 and fails.
    const float reach = std::max(std::abs(b.sizePixels.x), std::abs(b.sizePixels.y)) * (b.fill == FillMethod::Radial ? 3.2f : 1.0f);
    if (std::abs(a.fillAmount - b.fillAmount) * reach >= kPixel) return false;
  }
  return true;
}

// Returns the largest box that a single item fills opaquely, as its low and high corners rather
// than a size. Neighbouring items are not joined.
std::optional<glm::vec4> OpaqueBox(glm::ivec4 within, const std::vector<OverlayItem>& items, GpuCache& cache) {
  std::optional<glm::vec4> best;
  // Starting at a tenth of the area sets a minimum: within 540 x 1170, a box must exceed 63,180
  // pixels or nothing is returned.
  float bestArea = 0.1f * float(within.z) * float(within.w);
  for (const OverlayItem& it : items) {
    if (it.kind != OverlayItem::Kind::Picture || it.color.a < 1 || (it.fill != FillMethod::None && it.fillAmount < 1)) continue;
    const glm::mat3& m = it.toScreen;
    if (m[0][1] != 0 || m[1][0] != 0) continue;
    glm::vec2 lo(0), hi(1);
    if (it.sprite) {
      const Texture* t = PictureTexture(it, cache);
      if (!t || t->opaqueCore.z <= t->opaqueCore.x) continue;
      // A texel in from the core's edges: a pixel there samples its neighbours too.
      const glm::vec2 size(float(t->width), float(t->height));
      const glm::ivec4 c = t->opaqueCore;
      // Texture rows count from the top and the unit square from the bottom, so the core's last
      // row gives the low edge: rows 10 to 90 of 100 give 0.11 to 0.89.
      lo = glm::vec2(float(c.x + 1) / size.x, 1 - float(c.w - 1) / size.y);
      hi = glm::vec2(float(c.z - 1) / size.x, 1 - float(c.y + 1) / size.y);
      if (hi.x <= lo.x || hi.y <= lo.y) continue;
    }
    const glm::vec2 a(m * glm::vec3(lo, 1)), b(m * glm::vec3(hi, 1));
    // Rounded inwards so that only fully covered pixels count: 10.3 to 99.8 becomes 11 to 99.
    glm::vec2 boxLo = glm::ceil(glm::min(a, b)), boxHi = glm::floor(glm::max(a, b));
    boxLo = glm::max(boxLo, glm::vec2(within.x, within.y));
    boxHi = glm::min(boxHi, glm::vec2(within.x + within.z, within.y + within.w));
    // Each side is held at 0 first, or a box outside the area in both directions would get a
    // positive area from two negative sides.
    const float area = std::max(boxHi.x - boxLo.x, 0.0f) * std::max(boxHi.y - boxLo.y, 0.0f);
    if (area > bestArea) {
      bestArea = area;
      best = glm::vec4(boxLo, boxHi);
    }
  }
  return best;
}

glm::vec4 DimOf(const OverlayItem& dimmer) {
  const Color& c = dimmer.color;
  return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// Builds the vertices and runs of the whole list in order, then submits them once. Both indexes
// must lie within items; the dimmer is looked up even before the check for an empty list.
void DrawOverlayPass(glm::ivec4 viewport, const std::vector<OverlayItem>& items, const GlPrograms& programs, GpuCache& cache,
                     std::optional<size_t> cover, std::optional<size_t> dimmer) {
  const size_t from = cover.value_or(0);
  const glm::vec4 dim = dimmer ? DimOf(items[*dimmer]) : glm::vec4(0);
  if (items.size() <= from) return;
  // List order alone decides what is on top, so depth is neither tested nor written. The blend
  // function expects colours already multiplied by their alpha.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glm::mat4 ortho = glm::ortho(0.0f, float(viewport.z), 0.0f, float(viewport.w), -1.0f, 1.0f);
  std::vector<FlatVertex> verts;
  std::vector<FlatRun> runs;
  verts.reserve(items.size() * 6);
  runs.reserve(items.size());
  glm::vec4 itemDim(0);  // the folded dimmer over the item at hand
  auto add = [&](const std::vector<FlatVertex>& v, FlatMode mode, GLuint tex, glm::vec4 radial, glm::ivec2 texels = glm::ivec2(0)) {
    // The run records verts.size() as its start, so it must be pushed before the vertices are
    // inserted. Being an offset, it stays valid when the vector grows.
    runs.push_back({mode, tex, radial, verts.size(), v.size(), false, false, itemDim});
    runs.back().nearest = mode == FlatMode::Textured && OneTexelAPixel(v, texels);
    verts.insert(verts.end(), v.begin(), v.end());
  };

  for (size_t i = from; i < items.size(); ++i) {
    const OverlayItem& it = items[i];
    if (dimmer && i == *dimmer) continue;  // folded into what is under it
    itemDim = dimmer && i < *dimmer ? dim : glm::vec4(0);
    // A copy, because a picture may be snapped to whole pixels below and the caller's list must
    // stay as it is.
    glm::mat3 toScreen = it.toScreen;
    auto at = [&](float u, float v) {
      glm::vec3 p = toScreen * glm::vec3(u, v, 1);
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
      // The same lo and hi later serve as texture coordinates, so a fill cuts the picture instead
      // of squeezing it: origin 1 with amount 0.25 shows the right quarter, from 0.75 to 1.
      if (it.fill == FillMethod::Horizontal) {
        if (it.fillOrigin == 1) lo.x = 1 - amt;
        else hi.x = amt;
      } else if (it.fill == FillMethod::Vertical) {
        if (it.fillOrigin == 1) lo.y = 1 - amt;
        else hi.y = amt;
      }
      if (hi.x <= lo.x || hi.y <= lo.y || (it.fill == FillMethod::Radial && amt <= 0)) continue;
      GLuint tex = 0;
      glm::ivec2 texels(0);
      if (it.sprite) {
        Texture* t = PictureTexture(it, cache);
        if (!t) continue;
        tex = t->id;
        texels = {t->width, t->height};
        // An upright picture is laid on whole pixels at its raster's own size (at most a pixel more,
        // centred): each texel then lands on one pixel, as sharp as it was rasterised.
        glm::mat3& m = toScreen;
        const glm::vec2 span(m[0][0], m[1][1]);
        // For example, a 64-texel raster on a span of 63.4 starting at 10.3 has its centre at 42,
        // and is laid from 10 to 74.
        if (m[0][1] == 0 && m[1][0] == 0 && std::abs(span.x) >= 1 && std::abs(span.y) >= 1 &&
            std::abs(float(t->width) - std::abs(span.x)) <= 1 &&
            std::abs(float(t->height) - std::abs(span.y)) <= 1) {
          const glm::vec2 whole(span.x < 0 ? -float(t->width) : float(t->width), span.y < 0 ? -float(t->height) : float(t->height));
          const glm::vec2 centre = glm::vec2(m[2]) + span * 0.5f;
          m[0][0] = whole.x;
          m[1][1] = whole.y;
          m[2] = glm::vec3(glm::round(centre - whole * 0.5f), 1);
        }
      }
      glm::vec4 radial(0);
      // A full radial fill leaves the vector at zero and is drawn like an uncut picture. The start
      // angles are in radians, in the order bottom, right, top, left.
      if (it.fill == FillMethod::Radial && amt < 1) {
        const float starts[4] = {-1.5707963f, 0.0f, 1.5707963f, 3.1415926f};
        radial = {1, amt, starts[std::clamp(it.fillOrigin, 0, 3)], it.fillClockwise ? 1.0f : -1.0f};
      }
      add(quadVerts(lo, hi, lo, hi, Premul(it.color)), tex ? FlatMode::Textured : FlatMode::Plain, tex, radial, texels);
    } else if (it.kind == OverlayItem::Kind::Text) {
      if (it.text.empty() || it.sizePixels.x <= 0 || it.sizePixels.y <= 0) continue;
      // The runs get alpha 1 and the item's alpha goes into the vertices instead, so a fading
      // label keeps the same runs.
      Color base{it.color.r, it.color.g, it.color.b, 1};
      // This local list hides the outer runs of the same name; add captured the outer one and
      // still fills that.
      std::vector<TextRun> runs = LabelRuns(it.text, it.richText, it.bold, base, it.fontPixels);
      // Alignment 5 gives column 2 and row 1, the middle right.
      int col = it.alignment % 3, row = it.alignment / 3;
      int wrap = it.wrap ? int(std::floor(it.sizePixels.x)) : 0;
      // Wrap width and column are part of the key because the same runs laid out differently make
      // a different block.
      std::string key = "t2|" + std::to_string(wrap) + "|" + std::to_string(col) + RunsKey(runs);
      Texture* t = cache.TextTexture(key, runs, wrap, col, TextureUse::Interface);
      if (!t) continue;
      glm::vec2 rect = it.sizePixels;
      float x0 = col == 0 ? 0 : col == 1 ? (rect.x - float(t->width)) / 2 : rect.x - float(t->width);
      // Screen y points up, so the upper row is the one offset by the rectangle's height.
      float y0 = row == 0 ? rect.y - float(t->height) : row == 1 ? (rect.y - float(t->height)) / 2 : 0;
      // Whole pixels keep the glyphs as sharp as they were rasterised.
      glm::vec3 origin = it.toScreen * glm::vec3(x0 / rect.x, y0 / rect.y, 1);
      glm::vec2 snap = glm::round(glm::vec2(origin)) - glm::vec2(origin);
      glm::vec2 lo(x0 / rect.x, y0 / rect.y), hi((x0 + float(t->width)) / rect.x, (y0 + float(t->height)) / rect.y);
      // Text that does not fit its rectangle is cut at the rectangle's edges, never drawn outside it.
      glm::vec2 span = hi - lo;
      // A block 120 wide centred in 100 runs from -0.1 to 1.1; it is cut to 0 to 1 and shows u
      // from about 0.083 to 0.917, so the glyphs keep their size.
      glm::vec2 clo = glm::max(lo, glm::vec2(0)), chi = glm::min(hi, glm::vec2(1));
      if (chi.x <= clo.x || chi.y <= clo.y) continue;
      glm::vec2 uvLo = (clo - lo) / span, uvHi = (chi - lo) / span;
      auto v = quadVerts(clo, chi, uvLo, uvHi, glm::vec4(it.color.a));
      // The shift is added after the corners are built, moving the whole block without resizing
      // it.
      for (auto& fv : v) fv.pos += glm::vec3(snap, 0);
      add(v, FlatMode::Textured, t->id, glm::vec4(0), {t->width, t->height});
    } else {
      add(quadVerts({0, 0}, {1, 1}, {0, 0}, {1, 1}, Premul(it.color)), FlatMode::SoftDot, 0, glm::vec4(0));
    }
  }
  // A background that covers everything is written, not blended: software GL then never reads what is under it.
  if (cover && !runs.empty()) runs.front().unblended = true;
  programs.DrawFlatRuns(verts, runs, ortho);
}

}  // namespace jp
