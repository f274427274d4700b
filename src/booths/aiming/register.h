#pragma once
// Component types of the aim, timing and reflex booths, for the app's registration table.
#include "platform/core/registry.h"

// Adds the aiming booths (whack-a-mole, boxing, penalty, shooting gallery, tin-can alley) and their parts.
void RegisterAimingTypes(jp::ComponentRegistry& r);
