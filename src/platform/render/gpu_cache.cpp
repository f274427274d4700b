#include "platform/render/gpu_cache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/core/debug.h"
#include "platform/render/text_raster.h"

namespace jp {

GpuCache::~GpuCache() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteVertexArrays(1, &m.instancedVao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  if (instances_) glDeleteBuffers(1, &instances_);
}

const GpuMesh* GpuCache::Mesh(const std::string& name, int detail) {
  const std::string key = name + "#" + std::to_string(detail);
  if (auto it = meshes_.find(key); it != meshes_.end()) return it->second.count ? &it->second : nullptr;
  MeshData d = BuildPrimitive(name, detail);
  GpuMesh g;
  if (!d.indices.empty()) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data(), GL_STATIC_DRAW);
    auto vertexAttributes = [] {
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    };
    vertexAttributes();
    // Rows of like things (a sign's lights) are drawn in one call: the same vertices, and per copy its
    // own transform and colours from the shared instance buffer.
    if (!instances_) glGenBuffers(1, &instances_);
    glGenVertexArrays(1, &g.instancedVao);
    glBindVertexArray(g.instancedVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    vertexAttributes();
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (int c = 0; c < 6; ++c) {
      glEnableVertexAttribArray(GLuint(3 + c));
      glVertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), (void*)(sizeof(glm::vec4) * size_t(c)));
      glVertexAttribDivisor(GLuint(3 + c), 1);
    }
    glBindVertexArray(0);
    g.count = GLsizei(d.indices.size());
    g.closed = d.closed;
    g.lo = d.lo;
    g.hi = d.hi;
  } else {
    Debug::LogWarning("unknown mesh \"" + name + "\" is not drawn");
  }
  auto& slot = meshes_[key] = g;
  return slot.count ? &slot : nullptr;
}

namespace {

// The largest rectangle of opaque texels, shrunk evenly from the opaque runs through the picture's middle
// row and column, found with a table of see-through texels summed over every top-left rectangle.
glm::ivec4 OpaqueCore(const Image32& img) {
  const int w = img.width, h = img.height;
  if (w < 16 || h < 16) return glm::ivec4(0);
  auto opaqueAt = [&](int x, int y) { return img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] == 255; };
  const int cx = w / 2, cy = h / 2;
  if (!opaqueAt(cx, cy)) return glm::ivec4(0);
  int x0 = cx, x1 = cx + 1, y0 = cy, y1 = cy + 1;
  while (x0 > 0 && opaqueAt(x0 - 1, cy)) --x0;
  while (x1 < w && opaqueAt(x1, cy)) ++x1;
  while (y0 > 0 && opaqueAt(cx, y0 - 1)) --y0;
  while (y1 < h && opaqueAt(cx, y1)) ++y1;
  std::vector<uint32_t> sum(size_t(w + 1) * size_t(h + 1), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      sum[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] = (opaqueAt(x, y) ? 0u : 1u) + sum[size_t(y) * size_t(w + 1) + size_t(x + 1)] +
                                                           sum[size_t(y + 1) * size_t(w + 1) + size_t(x)] - sum[size_t(y) * size_t(w + 1) + size_t(x)];
  auto clear = [&](int ax, int ay, int bx, int by) {
    const size_t W = size_t(w + 1);
    return sum[size_t(by) * W + size_t(bx)] + sum[size_t(ay) * W + size_t(ax)] - sum[size_t(ay) * W + size_t(bx)] - sum[size_t(by) * W + size_t(ax)] == 0;
  };
  for (int in = 0; x0 + in < x1 - in && y0 + in < y1 - in; ++in)
    if (clear(x0 + in, y0 + in, x1 - in, y1 - in)) return {x0 + in, y0 + in, x1 - in, y1 - in};
  return glm::ivec4(0);
}

}  // namespace

Texture* GpuCache::Upload(const std::string& key, const Image32& img, int lineHeight, TextureUse use) {
  if (img.width <= 0 || img.height <= 0) return nullptr;
  Texture t;
  t.width = img.width;
  t.height = img.height;
  t.lineHeight = lineHeight;
  t.opaque = true;
  for (size_t i = 3; i < img.rgba.size() && t.opaque; i += 4) t.opaque = img.rgba[i] == 255;
  // A picture whose size is not a whole number of pixels leaves its last row or column part covered.
  t.opaqueInside = t.opaque;
  for (int y = 1; y + 1 < img.height && !t.opaqueInside && img.width > 2; ++y) {
    const unsigned char* row = img.rgba.data() + (size_t(y) * size_t(img.width)) * 4;
    int x = 1;
    while (x + 1 < img.width && row[x * 4 + 3] == 255) ++x;
    if (x + 1 < img.width) break;
    if (y + 2 == img.height) t.opaqueInside = true;
  }
  if (use == TextureUse::Interface && lineHeight == 0) t.opaqueCore = OpaqueCore(img);
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  if (use == TextureUse::Scene) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, use == TextureUse::Scene ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.lastUsed = frame_;
  return &(textures_[key] = t);
}

Texture* GpuCache::SpriteTexture(const Sprite& s, int w, int h, TextureUse use) {
  w = std::clamp(w, 1, 2048);
  h = std::clamp(h, 1, 2048);
  char key[64];
  std::snprintf(key, sizeof(key), "%c%llu@%dx%d", use == TextureUse::Scene ? 's' : 'i', static_cast<unsigned long long>(s.pictureKey()), w, h);
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  // A picture that grows or shrinks (a panel popping in) is rasterised at each size it passes: the sizes
  // no frame drew since the last one go at once, not after the purge's wait, or they pile up by megabytes.
  DropIdle(std::string_view(key, size_t(std::strchr(key, '@') - key + 1)), 1);
  return Upload(key, RasterizeSprite(s, w, h), 0, use);
}

Texture* GpuCache::TextTexture(const std::string& key, const std::vector<TextRun>& runs, int wrap, int align,
                               TextureUse use) {
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  // Text whose size changes (a panel's labels as it pops in) makes a block a frame: those of the last
  // frames stay for a label that comes and goes, older ones go now.
  DropIdle(std::string_view(key).substr(0, 3), 10);
  TextBlock b = RasterizeText(runs, wrap, align, Font::Default()->file, Font::DefaultBold()->file);
  return Upload(key, b.image, b.lineHeight, use);
}

void GpuCache::DropIdle(std::string_view prefix, long long frames) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > frames && std::string_view(it->first).substr(0, prefix.size()) == prefix) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void GpuCache::PurgeTextures() {
  // Text that changes every frame (countdowns) must not pile up textures.
  for (auto it = textures_.begin(); it != textures_.end();) {
    // An entry last used in frame 10 survives a purge in frame 100 and goes in frame 101.
    if (frame_ - it->second.lastUsed > 90) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

std::string RunsKey(const std::vector<TextRun>& runs) {
  std::string k;
  for (const TextRun& r : runs) {
    char buf[96];
    // Sizes as the raster takes them, whole pixels: a pulsing label reuses its block between two.
    std::snprintf(buf, sizeof(buf), "|%.3f,%.3f,%.3f,%.3f,%d,%ld,%d|", r.color.r, r.color.g, r.color.b, r.color.a,
                  int(r.bold), std::lround(r.size), int(r.lineBreak));
    k += buf;
    k += r.text;
  }
  return k;
}

}  // namespace jp
