#pragma once
// The darts booth: a board of balloons, a few of them gold each round, and three darts a round thrown by a
// drag from the dart in hand or by the power sweep of the fire control. Every burst balloon pays the round
// number, a gold one 4 more and a dart back; the last gold balloon of a round brings the next round.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "booths/kit/power_sweep.h"
#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/material.h"
#include "platform/sound/audio_clip.h"

class Ctrl_Globo;
class Ctrl_IndicadorFuerza;
class Ctrl_PuntosGanados;

namespace jp {
class Image;
class Label;
class RectTransform;
}  // namespace jp

class Ctrl_JuegoDardos : public Juego {
public:
  // The booth of the running scene (set when it starts); the dart and the balloons call back through it.
  static jp::Ref<Ctrl_JuegoDardos> Instance;

  jp::Ref<jp::GameObject> pfDardo;  // the dart in hand (Ctrl_Dardo, kinematic body, box collider)
  PowerSweep sweep;                 // fuerzaMin, fuerzaMax, fuerzaAct, velFuerza, iDir, pulsadoDisparar
  float anguloDisparo = 45;         // elevation of a sweep throw, degrees
  jp::Ref<Ctrl_IndicadorFuerza> indicadorFuerza;
  jp::Material matOro;                        // look of a gold balloon
  std::vector<jp::Material> lMatNormales;     // looks of ordinary balloons, at least one
  std::vector<jp::Ref<Ctrl_Globo>> lGlobos;   // the board, at least 8
  int numDardosMax = 3;                       // darts per round
  std::vector<jp::Ref<jp::Image>> lImgTirosDardos;  // one icon per dart of a round
  jp::Ref<jp::Label> txtPuntos;
  jp::Ref<Ctrl_PuntosGanados> pfPuntosTiro;  // inactive score pop-up template
  jp::Ref<jp::RectTransform> rtHud;          // where pop-ups are placed
  std::shared_ptr<jp::AudioClip> audio_explotaGlobo;
  float multiplicadorFuerza = 1;             // force of a sweep throw per unit of strength
  std::shared_ptr<jp::AudioClip> throwSound;  // every throw; null for none

  // The drag throw, called by the dart in hand on release with the throw vector (inches, y capped at 2).
  void TirarArrastrando(glm::vec2 vFuerza);
  // The fire control: starts the power sweep when a dart is ready, or throws with the running sweep.
  void DispararDown();
  void DispararUp() {}
  void Disparar() {}
  // A balloon burst: scores it, shows its pop-up and, on the round's last gold balloon, the next round.
  void GloboExplotado(Ctrl_Globo* globo);
  // White icons for the darts left in the round, black for the rest.
  void ActualizarNumDardos();
  // Picks numOro distinct balloons at random and makes them gold (capped at the board's size).
  void SetGlobosOro(int numOro);
  int ObtPuntos() override { return iPuntos; }
  // Tickets for the points on the ladder starting at 1 with step 1.
  int ObtTickets() override;

  // The round being played, from 1.
  int Round() const { return iRonda; }
  // The last gold balloon burst: the next round is being brought on.
  bool ChangingRound() const { return pasandoRonda; }
  // The darts thrown in this round, oldest first.
  const std::vector<jp::Ref<jp::GameObject>>& RoundDarts() const { return lDardosRonda; }

  // Booth start: the first round, then the frame.
  void Start() override;
  // Runs the sweep; keeps the gauge out of the way of the frame's panels.
  void Update() override;
  void OnDestroy() override;
  void Reflect(jp::Reflector& r) override;

private:
  void IniciarRonda();
  static bool EstaEnLista(const std::vector<int>& lIndOro, int iPosible);
  // Clones the dart in hand at its place as a free body, counts it and hides the dart in hand.
  jp::GameObject* ReleaseClone();
  void AfterThrow(jp::GameObject* dart);
  void ThrowBySweep();
  void RearmDart();
  jp::Routine EsperarDespuesDisparo();
  jp::Routine EsperarPasarRonda();

  int iRonda = 1;
  int numDardosCont = 0;
  int iPuntos = 0;
  int numGlobosOro = 0;
  bool listoDisparar = true;
  bool pasandoRonda = false;
  int numGlobosOroAct = 1;
  std::vector<jp::Ref<jp::GameObject>> lDardosRonda;
};
