/*
 * Guards two lookups the booths share, so callers need no zero or null checks.
 */
#include "booths/kit/booth_helpers.h"

#include "platform/core/input.h"
#include "platform/physics/collider.h"

using namespace jp;

float DpiOrOne() { return Screen::dpi() > 0 ? Screen::dpi() : 1.0f; }

bool TagOf(const Collider* c, const char* tag) { return c && c->gameObject() && c->gameObject()->CompareTag(tag); }
