#pragma once
// Component types shared by the throwing booths, for the app's registration table.
#include "platform/core/registry.h"

// Adds the machine button and the throwing booths' components (the power gauge is the kit's).
void RegisterThrowingTypes(jp::ComponentRegistry& r);
