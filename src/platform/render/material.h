#pragma once
// Surface look of a mesh: a small value type, so a renderer's material is swapped by assigning another
// (mr->material = lMateriales[i]). Scene files write it as
//   {"color": "#rrggbb", "emission": "#000000", "texture": "sprites/x.svg", "smoothness": 0.5}
// with every key optional.
#include <memory>

#include "platform/core/reflect.h"
#include "platform/render/sprite.h"

namespace jp {

struct Material {
  Color color{1, 1, 1, 1};        // albedo; alpha below 1 draws the mesh see-through
  Color emission{0, 0, 0, 1};     // added light, unaffected by the scene's lights
  std::shared_ptr<Sprite> texture;  // optional picture multiplied with color (mesh UVs)
  float smoothness = 0.5f;        // 0 matte .. 1 glossy highlight
  friend bool operator==(const Material&, const Material&) = default;
};

template <>
struct Codec<Material> {
  static bool Read(const nlohmann::json& j, Material& m, LoadContext& ctx, std::string& e);
  static void Copy(const Material& s, Material& d, const CloneContext&) { d = s; }
};

}  // namespace jp
