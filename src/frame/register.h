#pragma once
// Component types of the game frame and the text labels, for the app's registration table.
#include "platform/core/registry.h"

// Adds the game manager, the text labels and the booth frame's panels.
void RegisterFrameTypes(jp::ComponentRegistry& r);
