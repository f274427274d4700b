#pragma once
// The claw lobby in front of the machine (ticket balance, play, prize shelf, back home) and the prize
// shelf with one slot per plush: owned ones in colour, missing ones as a black silhouette.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class Image;
class Label;
}  // namespace jp
class Datos_Peluche;

// The lobby panel (with its own animator: "ClawOUT", "out").
class Ctrl_MenuGancho : public jp::Component {
public:
  jp::Ref<jp::Label> txtNumTickets;
  jp::Ref<jp::GameObject> goPremios;  // the prize shelf panel, inactive until opened

  // Shows the balance each time the lobby is activated.
  void OnEnable() override;
  // Play: takes the price, stops the menu song, slides the lobby away and hands over to the machine.
  void ClickGancho();
  // Play, second form: takes the price, hands over, closes the lobby and deactivates it 0.5 s later.
  void ClickReplay();
  // Opens the prize shelf.
  void ClickPremios();
  // Back to the home menu 0.1 s after the lobby starts leaving.
  void ClickBack();
  jp::Routine EsperarIniciarGancho();
  jp::Routine EsperarBack();
  void Reflect(jp::Reflector& r) override;

private:
  // Takes the price when the balance reaches it; otherwise opens the no-tickets window.
  bool Pay();
};

// The prize shelf panel (with its own animator: "out").
class Ctrl_PremiosGancho : public jp::Component {
public:
  // Closes the shelf: "out", then deactivation 0.5 s later.
  void ClickCerrar();
  jp::Routine EsperarCerrar();
  void Reflect(jp::Reflector& r) override;
};

// One shelf slot.
class Ctrl_ImagenPremioGancho : public jp::Component {
public:
  jp::Ref<jp::Image> imgPeluche;
  jp::Ref<jp::Image> imgInterrogacion;
  jp::Ref<Datos_Peluche> dPeluche;

  // Shows the slot's plush in colour when owned (saved value 1), else black with the question mark.
  void ActualizarEstado();
  void Start() override;
  void Reflect(jp::Reflector& r) override;
};
