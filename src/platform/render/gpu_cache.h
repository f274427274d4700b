#pragma once
// What the drawing keeps on the GPU between frames (internal to the layer): the primitive meshes at each
// level of detail, built on first use and kept for the run, and the textures of sprites and text blocks,
// dropped when unused for a while. Every call needs the window's context current.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/gl_api.h"
#include "platform/render/mesh_data.h"
#include "platform/render/rich_text.h"
#include "platform/render/sprite.h"

namespace jp {

// What an instanced draw gives each copy of a mesh (MeshInstance attributes 3 to 8).
struct MeshInstance {
  glm::mat4 model;
  glm::vec4 color;             // straight alpha
  glm::vec4 emissionSmooth;    // emission colour, smoothness
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLuint instancedVao = 0;  // the same vertices with MeshInstance attributes from GpuCache::instances()
  GLsizei count = 0;  // indices
  bool closed = false;      // see MeshData
  glm::vec3 lo{0}, hi{0};  // the box that holds it, metres, before the object's transform
};

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;  // pixels
  long long lastUsed = 0;     // the drawn frame that last asked for it
  int lineHeight = 0;         // a text block's first line, pixels; 0 for a sprite
  bool opaque = false;        // every texel fully opaque
  bool opaqueInside = false;  // every texel but those of the outermost rows and columns fully opaque
  // A rectangle of fully opaque texels inside a picture (a panel's face within its rounded corners):
  // x0, y0, x1, y1 in texels from the top-left corner, ends excluded; empty (x1 <= x0) when none.
  glm::ivec4 opaqueCore{0, 0, 0, 0};
};

// Where a texture is drawn. The 3D scene draws textures at any size and needs their smaller levels; the
// interface draws each at the size it was rasterised, one texel to a pixel, and making those levels
// costs more than the picture itself under software GL.
enum class TextureUse { Scene, Interface };

// A key that tells text runs apart (their text, colours, sizes and breaks).
std::string RunsKey(const std::vector<TextRun>& runs);

class GpuCache {
public:
  GpuCache() = default;
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  // Counts a drawn frame: what is asked for from now on was used in this one.
  void NextFrame() { ++frame_; }
  long long frame() const { return frame_; }

  // The named primitive at a level of detail (mesh_data.h); null for an unknown name (warned once).
  const GpuMesh* Mesh(const std::string& name, int detail = kMeshDetailLevels - 1);
  // The sprite rasterised at w x h pixels (clamped to 1..2048); null when it has no picture.
  Texture* SpriteTexture(const Sprite& s, int w, int h, TextureUse use = TextureUse::Scene);
  // The text block of these runs under a key that tells it apart; wrap in pixels (0 none), align 0..2.
  Texture* TextTexture(const std::string& key, const std::vector<TextRun>& runs, int wrap, int align,
                       TextureUse use = TextureUse::Scene);
  // Drops the textures no frame asked for in the last 90 drawn frames.
  void PurgeTextures();
  // The buffer every mesh's instanced vertex array reads its MeshInstance attributes from.
  GLuint instances() const { return instances_; }

private:
  Texture* Upload(const std::string& key, const Image32& img, int lineHeight, TextureUse use);
  // Drops the textures whose key starts with prefix that no frame asked for in the last `frames` frames.
  void DropIdle(std::string_view prefix, long long frames);

  std::map<std::string, GpuMesh> meshes_;
  std::unordered_map<std::string, Texture> textures_;
  long long frame_ = 0;
  GLuint instances_ = 0;
};

}  // namespace jp
