#pragma once
// The last pass of a drawn frame (internal to the layer): the interface's pictures, text and particles
// (overlay.h) in screen pixels over the 3D scene, in the order the overlay sources give them.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/gl_programs.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/overlay.h"

namespace jp {

// Asks every overlay source of the engine for its items of this frame, in drawing order, placed on the
// whole screen (the interface's moved up onto the game area above a banner's strip).
std::vector<OverlayItem> CollectOverlayItems();
// What tells two lists of items apart: lists that draw differently never have equal signatures.
std::vector<uint32_t> OverlaySignature(const std::vector<OverlayItem>& items);
// The index of the last item that covers the whole game area of viewport's size with opaque texels (a
// menu's background): nothing before it, the 3D scene included, can show. None when no item does.
std::optional<size_t> CoveringItem(glm::ivec4 viewport, const std::vector<OverlayItem>& items, GpuCache& cache);
// The index of the first item from `from` on that dims the whole game area with a plain see-through
// colour (a panel's backdrop): it can be folded into what is drawn before it. None when no item does.
std::optional<size_t> DimmingItem(glm::ivec4 viewport, const std::vector<OverlayItem>& items, size_t from = 0);
// Whether `now` shows what `shown` showed but for changes under a pixel: the same items, pictures and texts
// at the same whole font sizes, no corner moved by a pixel or more, no colour or alpha to another of its 255
// levels, no fill edge by a pixel (a slow pulse between two shown frames).
bool ChangesLittle(const std::vector<OverlayItem>& shown, const std::vector<OverlayItem>& now);
// The largest rectangle, in the whole screen's pixels from its bottom-left corner, that an item drawn over
// the 3D scene covers with opaque texels (a panel's face), on whole pixels inside the scene's area `within`
// (x, y, width, height); none when no item covers a tenth of it. What is under it never shows.
std::optional<glm::vec4> OpaqueBox(glm::ivec4 within, const std::vector<OverlayItem>& items, GpuCache& cache);
// Folds a dimming item's colour into a FlatRun::dim.
glm::vec4 DimOf(const OverlayItem& dimmer);
// Draws items over a game area of viewport's size, rasterising pictures and text through cache, with one
// upload of their vertices; with cover (CoveringItem), from that item on, written over what is under it;
// with dimmer (DimmingItem), that item folded into those before it. Leaves depth testing off.
void DrawOverlayPass(glm::ivec4 viewport, const std::vector<OverlayItem>& items, const GlPrograms& programs, GpuCache& cache,
                     std::optional<size_t> cover = std::nullopt, std::optional<size_t> dimmer = std::nullopt);

}  // namespace jp
