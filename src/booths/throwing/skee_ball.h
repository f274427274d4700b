#pragma once
// The skee-ball booth: five balls rolled up a lane by a swipe from the ball in hand (or by the power
// sweep of the fire control) into holes on a ring board. One hole at a time is special: a ball in it
// scores double, gives all five balls back and moves the mark among more and more holes. The game ends
// when no balls are left and the last thrown ball has been resolved.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "booths/kit/drag_throw.h"
#include "booths/kit/power_sweep.h"
#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/material.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class Collider;
class Image;
class MeshRenderer;
class RectTransform;
class TextMesh;
}  // namespace jp

class Ctrl_IndicadorFuerza;

// A scoring hole: the trigger under its opening, tagged "detector_skeeball".
class Ctrl_DetectorSkeeBall : public jp::Component {
public:
  int iPuntos = 10;                        // points of the hole
  jp::Ref<jp::GameObject> goPartPuntos;    // score effect, restarted at each score
  jp::Ref<jp::GameObject> goPartEspecial;  // shown while the hole is special
  bool especial = false;
  jp::Ref<jp::MeshRenderer> mrObjeto;      // the visible part whose material tells whether it is special

  // Marks or unmarks the hole as special: its effect and the booth's special or plain look.
  void SetEspecial(bool activar);
  // Restarts the score effect.
  void Encestar();
  void Reflect(jp::Reflector& r) override;
};

// The skee ball: the ball in hand reads the swipe and stays put; every thrown ball is a clone of it.
class Ctrl_PelotaSkeeBall : public RestingThrowable {
public:
  Ctrl_PelotaSkeeBall() : RestingThrowable(Handling{0, false}) {}

  // A swipe is under way.
  bool moviendoBola() const { return dragging(); }
  // This ball has been thrown: it can no longer be grabbed and is removed after 25 s at the latest.
  void Tirada();
  // The fall-out test (a thrown ball below the lane is resolved at once), then the gesture.
  void Update() override;
  // The ball in hand: grabs it. A rolling ball: a press that lands on it where it passes in front of the
  // ball in hand is handed to the ball in hand, so the swipe is not lost.
  void OnMouseDown() override;
  void OnCollisionEnter(const jp::Collision& c) override;
  void OnTriggerEnter(jp::Collider* other) override;

  static constexpr float kFallOutDepth = -1180;  // local y below which a ball has left the lane

protected:
  void Thrown(glm::vec2 v) override;

private:
  jp::Routine EsperarDestruirBola();
  jp::Routine EsperarTiempoDestruir();
  // BolaResuelta of the booth, then the ball is destroyed (which ends its routines).
  void Resolver();

  bool thrown_ = false;    // a thrown clone, not the ball in hand
  bool scored_ = false;    // has scored; a ball scores once
  bool reported_ = false;  // has been reported to the booth
};

// The booth controller.
class Ctrl_JuegoSkeeBall : public Juego {
public:
  // The booth of the running scene (set when it starts); balls call back through it.
  static jp::Ref<Ctrl_JuegoSkeeBall> Instance;

  jp::Ref<jp::GameObject> pfBola;  // the ball in hand, template of every thrown ball
  PowerSweep sweep;                // fuerzaMin, fuerzaMax, fuerzaAct, velFuerza, iDir, pulsadoDisparar
  bool listoDisparar = true;       // the ball in hand is ready to throw
  jp::Ref<Ctrl_IndicadorFuerza> indicadorFuerza;
  jp::Ref<jp::TextMesh> txtPuntos;  // the score on the machine
  int iPuntos = 0;
  jp::Ref<jp::GameObject> pfPuntosTiro;  // inactive score pop-up template (a Ctrl_PuntosGanados)
  jp::Ref<jp::RectTransform> rtHud;
  std::vector<jp::Ref<jp::Image>> lImgTirosBolas;  // one icon per ball
  int numBolasActivas = 0;                         // thrown balls not yet resolved
  std::vector<jp::Ref<Ctrl_DetectorSkeeBall>> lDetectores;  // the order decides which may become special
  std::shared_ptr<jp::AudioClip> audio_lanzarBola;
  std::shared_ptr<jp::AudioClip> audio_impacto;
  jp::Material matActivado;     // look of the special hole
  jp::Material matDesactivado;  // look of the other holes

  // The swipe throw, from the ball in hand on release; vTiro in inches, y already capped at 2.
  void TirarArrastrando(glm::vec2 vTiro);
  // The fire control: starts the power sweep, or throws with it while it runs.
  void DispararDown();
  void DispararUp() {}
  // A ball entered a hole: scores it (double, five balls back and a new mark for the special hole).
  void AddPuntos(Ctrl_DetectorSkeeBall* detector);
  // A thrown ball is gone; ends the game when it was the last one in play and none are left.
  void BolaResuelta();
  // Ball icons white for the balls left, black for the rest; the ball in hand shown while any are left.
  void ActualizarNumBolas();
  // Marks one of the first min(holes, iRonda) holes (the first hole while iRonda is 0) special.
  void ActualizarAgujeroEspecialRandom();
  // A new round: five balls and another special hole (the current one is not cleared).
  void PasarRonda();
  int ObtPuntos() override { return iPuntos; }
  // Tickets on the ladder starting at 50 with step 20.
  int ObtTickets() override;

  // Balls left to throw, and special holes hit so far.
  int numBolasCont() const { return numBolasCont_; }
  int iRonda() const { return iRonda_; }
  static constexpr int numBolasMax = 5;

  void Start() override;
  // Advances a running power sweep.
  void Update() override;
  void OnDestroy() override;
  void Reflect(jp::Reflector& r) override;

private:
  // Clones the ball in hand at its position, makes it dynamic and pushes it once with the force (N).
  void Launch(const glm::vec3& force);
  jp::Routine EsperarDespuesDisparo();
  void ShowBallInHand(bool visible);

  int numBolasCont_ = numBolasMax;
  int iRonda_ = 0;
};
