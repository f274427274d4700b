#pragma once
// Component types of the settings panel, the privacy consent window and the analytics front, for the
// app's registration table.
#include "platform/core/registry.h"

// Adds Ctrl_Settings, GDPR, FirebaseManager and FirebaseNotifController.
void RegisterGameServiceTypes(jp::ComponentRegistry& r);
