#pragma once
// Keyboard play on the desktop: a KeyPress on a scene object turns a held key into the player's finger on
// a target (its own object unless given), through the same press path as a touch: the key going down
// presses the target where it shows on screen, holding it slides the finger by `slide` (reference units
// per second, for aiming drags), letting go releases. A real touch in progress always wins.
// Scene use: {"type": "KeyPress", "key": "Space"} on a button, or
//            {"type": "KeyPress", "key": "Left", "target": "#Tent", "slide": [-600, 0]}, or with
//            "pressAt": [562, 1700] (reference units) to press wherever that point of the screen shows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class KeyPress : public jp::Component {
public:
  std::string key = "Space";         // a key name of the input layer ("Space", "Left", "Up", ...)
  jp::Ref<jp::GameObject> target;     // what the key presses; null: this object
  glm::vec2 slide{0, 0};              // finger travel while held, reference units per second
  glm::vec2 pressAt{-1, -1};          // a fixed screen point (reference units) to press instead of a target

  void Reflect(jp::Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

  // The enabled key presses of the running scenes, in the order they were enabled.
  static const std::vector<KeyPress*>& Active();
};

// The module that reads the keys once a frame (after the backends) and moves the finger for them.
class KeyPresses : public jp::Module {
public:
  explicit KeyPresses(jp::Engine& engine) : engine_(engine) {}
  void PollInput() override;

private:
  std::optional<glm::vec2> PointOf(jp::GameObject* o);  // asked of every module, interface first
  jp::Engine& engine_;
  KeyPress* holding_ = nullptr;  // the key press whose finger is down
  glm::vec2 at_{0, 0};           // where that finger is, screen pixels
  double last_ = 0;              // unscaled time of the last poll
  bool wasHeld_[16] = {};
};
