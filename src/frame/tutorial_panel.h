#pragma once
// The tutorial panel: the booth's text and picture; time stands still while it is open.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class Image;
class Label;
}  // namespace jp
class Juego;

class Ctrl_Tutorial : public jp::Component {
public:
  jp::Ref<Juego> juego;
  jp::Ref<jp::Label> txtTuto;
  jp::Ref<jp::Image> imgTuto;

  // Fills the panel with the booth's tutorial text code and picture (called while still inactive).
  void SetJuego(Juego* juegoAct);
  void ClickOk();
  void Start() override;
  void Reflect(jp::Reflector& r) override;

private:
  jp::Routine EsperarCerrar();
};
