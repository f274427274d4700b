#pragma once
// The collect step of a drawn frame (internal to the layer): the camera's view with the scene's light,
// and everything of the 3D scene to draw, sorted into the passes that draw it.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/camera.h"
#include "platform/render/gl_programs.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/renderers.h"

namespace jp {

// What every pass of the frame shares: the main camera (null: nothing of the 3D scene is drawn) and the
// scene's lighting, read once per frame.
struct SceneView {
  Camera* camera = nullptr;
  RenderSettings* settings = nullptr;  // null: defaults, no sky, no fog
  glm::ivec4 viewport{0, 0, 0, 0};    // the game area: x, y, width, height in pixels
  glm::mat4 viewProj{1.0f};
  glm::vec3 position{0}, forward{0, 0, 1};  // the camera's, world
  glm::vec3 lightDir{0}, lightColor{0}, ambient{0}, skyColor{0};
  long long frame = 0;  // the drawn frame's number
  // Pixels of the target (x0, y0, x1, y1) the frame never shows (under a panel's opaque face): every
  // fragment there fails the depth test before it is shaded. Empty when x1 <= x0.
  glm::ivec4 unseen{0, 0, 0, 0};
};

// A mesh, sprite or 3D text to draw with the mesh program.
struct DrawItem {
  float depth;        // metres along the camera's forward
  glm::mat4 model;
  const GpuMesh* mesh;
  glm::vec4 color;    // straight alpha
  glm::vec3 emission;
  GLuint tex;         // 0: untextured
  float smooth;
  bool unlit;
  int order;          // sorting order among see-through things at one depth
  bool cull = false;  // a closed opaque mesh wholly between the clip planes: its back faces never show
  bool vertexLit = false;  // matte or small on screen: lit at its vertices, a cheaper fragment
};

struct DrawList {
  std::vector<DrawItem> opaque;    // opaque meshes (untextured, or with a texture of opaque texels), in scene order
  std::vector<DrawItem> textured;  // opaque meshes whose texture has see-through texels, in scene order
  std::vector<DrawItem> blended;   // transparent meshes, sprites and 3D text, in scene order
  std::vector<FlatVertex> dots;    // the 3D scene's particles: camera-facing quads, two triangles each
  GLuint instances = 0;            // the buffer instanced draws take their copies from (GpuCache::instances)
};

// The view of the main camera over a game area of that viewport, for drawn frame number frame.
SceneView MakeSceneView(glm::ivec4 viewport, long long frame);
// Walks the active renderers of the engine; rasterises and uploads what they need through cache.
DrawList CollectDrawList(const SceneView& view, GpuCache& cache);
// What tells two frames' scenes apart: a view and list that draw differently never have equal
// signatures (a texture in use keeps its name and its picture from one drawn frame to the next).
std::vector<uint32_t> SceneSignature(const SceneView& view, const DrawList& list);

}  // namespace jp
