#pragma once
// Where an object shows on screen, as a person looking at the screen would place it: for the run report,
// session scripts and the benchmarks' screen-only player.
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/game_object.h"

namespace jp {

// The object's point on screen (pixels, origin bottom-left) when it is drawn in view this frame: an
// interface element (its rectangle's centre) that it or a child paints with a visible group alpha, or a
// scene object (its position through the main camera) that it or a child draws, in front of the camera
// and inside the screen. None for hidden, undrawn or out-of-view objects.
std::optional<glm::vec2> DrawnScreenPoint(GameObject* object);

}  // namespace jp
