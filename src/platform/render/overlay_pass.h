#pragma once
// The last pass of a drawn frame (internal to the layer): the interface's pictures, text and particles
// (overlay.h) in screen pixels over the 3D scene, in the order the overlay sources give them.
#include <glm/glm.hpp>

#include "platform/render/gl_programs.h"
#include "platform/render/gpu_cache.h"

namespace jp {

// Asks every overlay source of the engine for its items and draws them over a game area of viewport's
// size, rasterising pictures and text through cache. Leaves depth testing off.
void DrawOverlayPass(glm::ivec4 viewport, const GlPrograms& programs, GpuCache& cache);

}  // namespace jp
