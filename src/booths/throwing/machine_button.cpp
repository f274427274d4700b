/*
 * Declares the shared button fields, then the vector SinkOffset returns.
 */
#include "booths/throwing/machine_button.h"

using namespace jp;

void MachineButton::Reflect(Reflector& r) {
  ReflectShared(r);
  r.Field("travel", travel);
}
