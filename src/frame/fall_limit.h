#pragma once
// The floor of a booth's play volume: a body that falls below it (a ball bounced off the stand, a can off
// the shelf) has left the game and is removed, rather than falling for the rest of the run.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class FallLimit : public jp::Component {
public:
  float killDepth = -10;  // world height in metres below which a moving body is removed

  // Removes every body the physics world moves (dynamic, awake or asleep) whose object is below killDepth.
  void LateUpdate() override;
  void Reflect(jp::Reflector& r) override;
};
