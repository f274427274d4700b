#pragma once
// Component types shared by the throwing booths, for the app's registration table.
#include "platform/core/registry.h"

// Adds the power gauge, the machine button and the throwing booths' components.
void RegisterThrowingTypes(jp::ComponentRegistry& r);
