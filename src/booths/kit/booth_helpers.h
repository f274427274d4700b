#pragma once
// Small helpers the booths share: the screen's density for drags and the tag test of a contact.

namespace jp {
class Collider;
}

// The screen's density in dots per inch, or 1 while no screen is known, so a drag never divides by zero.
float DpiOrOne();

// Whether c is a collider on an object tagged tag (false for a null collider or one without an object).
bool TagOf(const jp::Collider* c, const char* tag);
