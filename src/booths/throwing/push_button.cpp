/*
 * Declares the shared button fields, then the distance SinkOffset negates.
 */
#include "booths/throwing/push_button.h"

using namespace jp;

void PushButton::Reflect(Reflector& r) {
  ReflectShared(r);
  r.Field("travel", travel);
}
