#pragma once
// Component types of the audio layer, for the app's registration table.
#include "platform/core/registry.h"

// Adds "AudioManager".
void RegisterAudioTypes(jp::ComponentRegistry& registry);
