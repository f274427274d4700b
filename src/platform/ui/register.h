#pragma once
#include "platform/core/registry.h"

namespace jp {

// Adds the interface components: Canvas, CanvasGroup, RectTransform, Image, Label, Button, BackClicks.
void RegisterUiTypes(ComponentRegistry& r);

}  // namespace jp
