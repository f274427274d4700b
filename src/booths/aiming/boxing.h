#pragma once
// The punch-machine booth: each round the player charges a strength gauge by pressing fast for 8 s, then
// stops a needle sweeping along a scale; the punch keeps more of the strength the nearer the centre the
// needle stops. A punch below the round's minimum ends the game; every punch adds its strength.
#include <memory>
#include <vector>

#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_clip.h"

class Ctrl_IndicadorFuerza;

namespace jp {
class Animator;
class Image;
class Label;
}  // namespace jp

class Ctrl_JuegoBoxeo : public Juego {
public:
  jp::Ref<Ctrl_IndicadorFuerza> indicadorFuerza;  // shows fuerzaAct / fuerzaMax while charging
  float fuerzaClick = 1;         // strength added by each charging press
  float fuerzaMax = 100;         // cap of the charged strength
  float fuerzaAct = 0;           // charged strength of this round, within [0, fuerzaMax]
  float fuerzaQuitarSeg = 1.5f;  // strength drained per scaled second while charging
  bool clickandoFuerza = false;
  bool moviendoAguja = false;
  jp::Ref<jp::GameObject> goAguja;  // moves along its local x
  float posXMaxAguja = 0;           // half-width of the scale, in the needle's local units
  float velXAguja = 0;              // needle speed, local units per scaled second
  float dirAguja = 1;               // sign: direction of the needle
  jp::Ref<jp::GameObject> marcadorHorizontal;
  jp::Ref<jp::Label> txtFuerza;   // the last punch
  jp::Ref<jp::Label> txtTotal;    // the score so far, shown with each punch's strength
  jp::Ref<jp::Label> txtFuerzaMin;
  jp::Ref<jp::Image> imgTiempo;
  std::vector<jp::Ref<jp::GameObject>> lPartGolpe;  // hit effects by strength level 0..3
  jp::Ref<jp::Animator> animPuno;                   // triggers "cargar", "golpe"
  jp::Ref<jp::Animator> animPera;                   // triggers "golpe1".."golpe4"
  int minFuerza = 300;
  jp::Ref<jp::GameObject> goPartAcierto;
  jp::Ref<jp::GameObject> goPartFallo;
  int sumaPuntos = 0;
  std::shared_ptr<jp::AudioClip> audio_punch, audio_win, audio_lose;

  // The booth's press control: opens charging, charges, or stops the needle, by phase.
  void Click();
  // Moves the needle by one frame of scaled time, turning it past either end of the scale.
  void ActualizarAguja();
  int ObtPuntos() override;
  // Tickets for sumaPuntos on the ladder starting at 60 with step 20.
  int ObtTickets() override;

  // Strength level 0..3 of a punch strength.
  static int HitLevel(float s);
  // Share of the charged strength a punch keeps with the needle at local x (1 centre, 0.3 at the ends).
  float NeedleShare(float x) const;

  // Booth start: empty gauge, the round's minimum, then the frame.
  void Start() override;
  // Drains the charge and moves the needle.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

  // Phase of the round: waiting for the first press, charging the gauge for 8 s, the needle sweeping until
  // a press stops it, the punch (its strength counted, then the next round or the end).
  enum class Phase { Waiting, Charging, Needle, Punch };
  // The phase now.
  Phase phase() const { return iFase; }
  int round() const { return iRonda; }

private:
  float motionFactor_ = 1;  // relaxed play slows the needle by a third
  void CalcularFuerzaMin();
  void ActualizarFuerza();
  void PasarRonda();
  jp::Routine CalcularFuerza();
  jp::Routine EsperarPasarRonda();
  jp::Routine EsperarTerminarRondaClicks();

  Phase iFase = Phase::Waiting;
  int iRonda = 1;
};
