#pragma once
// Greys out a button whose scene has not shipped yet (read from the build table), and lights it up by
// itself once the scene is in the build. A press on the greyed button shakes it briefly and shows "coming
// soon" in its caption for a moment, so the press is seen to have been felt.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class SetText;

class ShippedSceneGate : public jp::Component {
public:
  std::string scene;  // build-table name

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Reflect(jp::Reflector& r) override { r.Field("scene", scene); }

private:
  jp::Routine Shake();
  // Puts the button back where it stood, with its own caption.
  void Settle();
  bool shipped_ = true;
  bool shaking_ = false;
  glm::vec3 rest_{0};
  std::string caption_;  // the caption's own code while "coming soon" shows
  jp::Ref<SetText> captionText_;
};
