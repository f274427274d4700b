/*
 * Answers a prompt request on the desktop with a log line.
 */
#include "platform/services/rating.h"

#include "platform/core/debug.h"

namespace jp {

void DesktopRating::ShowPrompt() { Debug::Log("The rating prompt is switched off on the desktop"); }

}  // namespace jp
