#pragma once
// Component types of the booth kit, for the app's registration table.
#include "platform/core/registry.h"

// Adds the power gauge, which throwing and aiming booths alike may carry.
void RegisterBoothKitTypes(jp::ComponentRegistry& r);
