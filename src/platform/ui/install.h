#pragma once
// The interface module: lays out canvases, hands them to the drawing backend, and takes presses on
// interface elements before the 3D scene does (press priority 100).
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {

class Graphic;

// Adds the interface module to the engine (once per run). Works headless with no drawing at all.
void InstallUi(Engine& engine, const RunOptions& options);

// The topmost raycast target under a screen point (pixels, origin bottom-left) on any active canvas, or
// null when the point is over no interface element (or a group that lets presses through).
Graphic* RaycastInterface(glm::vec2 screen);
// The topmost active object whose raycast graphic covers the whole screen and belongs to no button: a
// panel's dimmer (null when no panel is open). It takes every press and the back button for its panel.
GameObject* TopDimmer();

// Screen centre (pixels) of an object's interface rectangle, when it has one under an active canvas.
std::optional<glm::vec2> InterfaceScreenPointOf(GameObject* o);

}  // namespace jp
