#pragma once
// The pause panel: continue, home, or the booth's tutorial again.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class Juego;

class Ctrl_Pausa : public jp::Component {
public:
  jp::Ref<Juego> juego;  // set by the booth frame when it starts

  void CLickContinuar();
  void ClickHome();
  void MostrarTutorial();
  void Reflect(jp::Reflector& r) override;
};
