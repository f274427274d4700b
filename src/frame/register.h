#pragma once
// Component types of the game frame, for the app's registration table.
#include "platform/core/registry.h"

// Adds the game manager, the home menu, the splash and the booth frame's panels.
void RegisterFrameTypes(jp::ComponentRegistry& r);
