#pragma once
// A component the scenes may carry for the analytics runtime's notices; it holds and does nothing.
#include "platform/core/component.h"

class FirebaseNotifController : public jp::Component {};
