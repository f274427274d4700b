#pragma once
// A balloon of the darts board: bursts on the first trigger entry (a dart reaching it) and tells the booth.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class Ctrl_Globo : public jp::Component {
public:
  jp::Ref<jp::GameObject> goPartExplosion;  // burst effect, hidden while the balloon is whole
  bool deOro = false;                       // gold in this round

  // Whole again: shown, collider on, effect hidden, not gold.
  void ReiniciarGlobo();
  // Burst and not yet made whole again.
  bool burst() const { return burst_; }

  void OnTriggerEnter(jp::Collider*) override { Colision(); }
  void Reflect(jp::Reflector& r) override;

private:
  void Colision();
  bool burst_ = false;
};
