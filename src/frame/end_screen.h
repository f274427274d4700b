#pragma once
// The end-of-game screen: points, tickets paid in, the booth's record, lives, and the ways on.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class Label;
}
class Juego;

class Ctrl_FinalPartida : public jp::Component {
public:
  jp::Ref<jp::Label> txtPuntos;
  jp::Ref<jp::Label> txtPuntosRecord;
  jp::Ref<jp::Label> txtTickets;
  jp::Ref<jp::Label> txtNumVidas;
  std::vector<jp::Ref<jp::GameObject>> lGoCorazones;  // [0] empty heart, [1] full heart with the count
  jp::Ref<jp::GameObject> goSinVidas;
  jp::Ref<jp::GameObject> goRate;
  jp::Ref<jp::GameObject> goPartGancho;
  bool recordInverso = false;  // lower scores are better (a finishing place)
  jp::Ref<jp::GameObject> goNewRecord;  // the "New record!" badge beside the old record; shown when this game beats it

  // Shows the result of juego, pays its tickets and keeps the record; called right after activation.
  void Iniciar(Juego* juego);
  void ActualizarVidas();
  void ClickHome();
  void ClickReplay();
  void ClickGancho();
  void ClickRate(bool rate);

  void Start() override;
  // Redraws the hearts within a frame of a change of the saved lives.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

private:
  jp::Routine LoopActualizarCorazones();
  jp::Routine EsconderRate();
  // The old record on txtPuntosRecord: "-" while there is none, a finishing place for a race.
  void ShowRecord(int record);
  int seenBalance_ = -1;
};

// The lives display shared by the end-of-game screen and the home menu: reads the lives (applying the
// recharge), logs them and shows them.
void ShowLives(const std::vector<jp::Ref<jp::GameObject>>& hearts, jp::Label* txtNumVidas);
// Shows n lives: the full heart with its count, or the empty heart at 0 (the count keeps its text).
void ShowHearts(const std::vector<jp::Ref<jp::GameObject>>& hearts, jp::Label* txtNumVidas, int n);
