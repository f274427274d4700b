#pragma once
// The last pass of a drawn frame (internal to the layer): the interface's pictures, text and particles
// (overlay.h) in screen pixels over the 3D scene, in the order the overlay sources give them.
#include <glm/glm.hpp>

#include "platform/render/gl_programs.h"
#include "platform/render/gpu_cache.h"

namespace jp {

// Asks every overlay source of the engine for its items and draws them, rasterising pictures and text
// through cache: the interface's over the game area (and cut to it), the whole-screen sources' over the
// screen. Both rectangles are in pixels of what is drawn into. Leaves depth testing off and the scissor
// on the game area.
void DrawOverlayPass(glm::ivec4 gameArea, glm::ivec4 screen, const GlPrograms& programs, GpuCache& cache);

}  // namespace jp
