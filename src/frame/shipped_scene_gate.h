#pragma once
// Greys out a button whose scene has not shipped yet (read from the build table), and lights it up by
// itself once the scene is in the build.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class ShippedSceneGate : public jp::Component {
public:
  std::string scene;  // build-table name

  void OnEnable() override;
  void Reflect(jp::Reflector& r) override { r.Field("scene", scene); }
};
