#pragma once
// Component types of the text layer, for the app's registration table.
#include "platform/core/registry.h"

// Adds the text table's holder, the label component and the house adverts' words.
void RegisterTextTypes(jp::ComponentRegistry& r);
