#pragma once
// Points whose convex hull is one of our primitive meshes, in the mesh's local space (metres, centred on
// the origin), the sizes of the drawn meshes: box (or cube) 1 x 1 x 1; sphere diameter 1; cylinder diameter
// 1, height 2 (along y); capsule diameter 1, height 2 (along y); cone base diameter 1 at y = -0.5, apex at
// y = 0.5; plane 10 x 10 in x-z at y = 0; quad 1 x 1 in x-y at z = 0; torus ring radius 0.35, tube radius
// 0.15, in x-z.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace jp {

// The hull points of a primitive mesh by name, or null when the name is unknown. Static storage.
const std::vector<glm::vec3>* PrimitiveHullPoints(std::string_view mesh);

}  // namespace jp
