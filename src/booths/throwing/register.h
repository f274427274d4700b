#pragma once
// Component types shared by the throwing booths, for the app's registration table.
#include "platform/core/registry.h"

// Adds the power gauge.
void RegisterThrowingTypes(jp::ComponentRegistry& r);
