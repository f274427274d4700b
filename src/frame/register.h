#pragma once
// Component types of the game frame and the text labels, for the app's registration table.
#include "platform/core/registry.h"

// Adds GameManager, GameTextsContainer and SetText.
void RegisterFrameTypes(jp::ComponentRegistry& r);
