#pragma once
// Component types of the claw machine, its lobby and the prize shelf, for the app's registration table.
#include "platform/core/registry.h"

// Adds the machine, its joystick, drop button, rope and prizes, the plush records, the lobby with its
// price label, and the shelf.
void RegisterClawTypes(jp::ComponentRegistry& r);
