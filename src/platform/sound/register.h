#pragma once
// Component types of the sound layer, for the app's registration table.
#include "platform/core/registry.h"

namespace jp {

// Adds "AudioSource".
void RegisterSoundTypes(ComponentRegistry& registry);

}  // namespace jp
