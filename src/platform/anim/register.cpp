/*
 * Makes Animator available to the component registry under the name "Animator".
 */
#include "platform/anim/register.h"

#include "platform/anim/animator.h"

namespace jp {

void RegisterAnimTypes(ComponentRegistry& r) { r.Add<Animator>("Animator"); }

}  // namespace jp
