#pragma once
// Component types of the animation layer, for the app's registration table.
#include "platform/core/registry.h"

namespace jp {

// Adds "Animator".
void RegisterAnimTypes(ComponentRegistry& registry);

}  // namespace jp
