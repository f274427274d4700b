#pragma once
// Arrows at the edges of the tin-can booth's screen that point to the current tower while part of it is out
// of view, so a player who sees only the shelf knows which way to turn.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class Ctrl_Tarro;

class TowerPointer : public jp::Component {
public:
  jp::Ref<jp::GameObject> arrowLeft, arrowRight;  // interface images at the screen's edges
  float canHalfWidth = 0.3f;  // metres either side of a can's centre that must be in view

  // Shows the arrow on each side past which some can of the tower stands; none once the game is over.
  void LateUpdate() override;
  void Reflect(jp::Reflector& r) override;

  // Whether the arrow on that side is showing.
  bool PointsLeft() const;
  bool PointsRight() const;

private:
  jp::Ref<jp::GameObject> cansOf_;         // the tower whose cans are listed
  std::vector<jp::Ref<Ctrl_Tarro>> cans_;  // its cans, active or not
};
