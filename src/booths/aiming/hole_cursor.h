#pragma once
// Keyboard play at a grid of holes: the arrows move a marker from hole to hole (rows from the front),
// and the key press on the same object (a KeyPress, Space) hits the marked hole. The marker shows only
// once an arrow has been used, so it never stands in a touch player's way.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class KeyPress;

class HoleCursor : public jp::Component {
public:
  std::vector<jp::Ref<jp::GameObject>> lHoles;  // row by row from the front, `columns` a row
  std::vector<jp::Ref<jp::GameObject>> lTargets;  // what a press on each hole hits (parallel to lHoles)
  int columns = 3;
  jp::Ref<jp::GameObject> goMarker;  // moved onto the marked hole; inactive until an arrow is used
  jp::Ref<KeyPress> keyPress;        // its target follows the marked hole
  glm::vec3 offset{0, 0.05f, 0};     // marker position relative to the hole, world units

  // The marked hole, index into lHoles.
  int Marked() const { return index_; }

  void Reflect(jp::Reflector& r) override;
  void Start() override;
  // Reads the arrows (each press moves one hole, stopping at the edges) and places the marker.
  void Update() override;

private:
  void Place();
  int index_ = 0;
  bool was_[4] = {};
};
