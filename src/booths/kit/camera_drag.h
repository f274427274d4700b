#pragma once
// The aiming booths' camera drag: while a finger drags, the camera turns with it, 30 degrees per inch of
// pointer travel, and stays within the booth's limits either side of straight ahead.
#include <glm/glm.hpp>

namespace jp {
class Transform;
}

// Turns camera by the pointer's move from `from` to `to` (screen pixels, origin at the bottom left): a move
// right turns it right, a move down tilts it down. The tilt (about x) stays within ±maxTilt and the turn
// (about y) within ±maxTurn, in degrees; the roll is 0. A step of any length, however far past a limit,
// stops at that limit.
void DragCamera(jp::Transform& camera, glm::vec2 from, glm::vec2 to, float maxTilt, float maxTurn);
