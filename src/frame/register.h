#pragma once
// Component types of the game frame, for the app's registration table.
#include "platform/core/registry.h"

// Adds the game manager, the booth frame with its panels and fall limit, the end-of-game screen, the
// score pop-up, the home menu with its gates, counters and quit question, the splash, and the key and
// caption helpers.
void RegisterFrameTypes(jp::ComponentRegistry& r);
