#pragma once
// Component types of the aim, timing and reflex booths, for the app's registration table.
#include "platform/core/registry.h"

// Adds the whack-a-mole booth and its holes.
void RegisterAimingTypes(jp::ComponentRegistry& r);
