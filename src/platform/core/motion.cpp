/*
 * Holds one process-wide flag, off until SetReduced turns it on.
 */
#include "platform/core/motion.h"

namespace jp::Motion {
namespace {
bool reduced = false;
}

bool Reduced() { return reduced; }
void SetReduced(bool r) { reduced = r; }

}  // namespace jp::Motion
