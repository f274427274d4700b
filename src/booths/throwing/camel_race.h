#pragma once
// The camel race: a row of camels walks across the top of the booth, the player's first. A ball rolled up
// the board into a hole moves the player's camel on by the hole's points out of 60; the computer camels
// gain points by chance. A scored ball comes back out of the pipe. The player's camel standing on its
// finish ends the game; its place is the score and pays the tickets.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "booths/kit/drag_throw.h"
#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class AudioSource;
class RectTransform;
}  // namespace jp

class Ctrl_AgujeroCamellos;

// One camel of the race. Walks along its parent's x axis toward vPosObj; arrives standing on its finish
// with all 60 points. Computer camels score on their own.
class Ctrl_Camello : public jp::Component {
public:
  float posIni = 0;       // local x of the start for the reference screen; rescaled when the booth starts
  float posFin = 0;       // local x of the finish for the reference screen; rescaled when the booth starts
  float puntosAct = 0;    // points so far, 0..60
  float velMov = 0.15f;   // local units per second of scaled time; rescaled when the booth starts
  bool cpu = false;       // a computer camel
  glm::vec3 vPosObj{0.0f};  // local position it walks toward
  bool enMeta = false;    // has arrived, once

  // Adds points (capped at 60) and sets the walking target on the track.
  void AddPuntos(float puntos);
  // The target, the footsteps loop (paused), and the computer's scoring for a computer camel.
  void Start() override;
  // Walks one frame toward the target, animation and footsteps to match; counts the arrival.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

  // This camel's own footsteps (a manual source of the audio manager), or null.
  jp::AudioSource* footsteps() const { return asLoopMover.get(); }
  // One draw of the computer's scoring from r in [0, 100): 8, 5, 2, 1 or 0 points.
  static float ComputerPoints(int r);

private:
  // After 1 s, every 0.8 to 2.6 s: a draw of ComputerPoints, for the rest of the scene.
  jp::Routine LoopCPU();

  float puntosObj = 60;
  jp::Ref<jp::AudioSource> asLoopMover;
};

// A scoring hole: a trigger tagged "agujero_camellos" that the ball falls into.
class Ctrl_AgujeroCamellos : public jp::Component {
public:
  float puntos = 1;                // points for the player's camel
  jp::Ref<jp::GameObject> goPart;  // score effect, restarted at each score

  void Reflect(jp::Reflector& r) override;
};

// The race's one ball: grabbed in the pick-up zone, it follows the finger inside its box and rolls up the
// board when let go or pushed past the top of the box.
class Ctrl_PelotaCamellos : public DragThrowable {
public:
  Ctrl_PelotaCamellos();

  // Ends a drag under way and throws: gravity back on and one push of (100 x, 0, 300 y) newtons from the
  // capped throw vector. Nothing when no drag is under way.
  void Tirar();
  // The ball fell into a hole: the booth scores it and the ball comes back at the pipe 3.5 s later.
  void Encestar(Ctrl_AgujeroCamellos* agujero);
  // Holes score; the pick-up zone ("detector_cogible") allows the grab while the ball is inside it.
  void OnTriggerEnter(jp::Collider* other) override;
  void OnTriggerExit(jp::Collider* other) override;

  // A drag is under way.
  bool moviendoBola() const { return dragging(); }

  // Shown while the ball cannot be taken (rolling, scored, on its way back from the pipe), so the player
  // knows to wait; null for none.
  jp::Ref<jp::GameObject> waitSign;

  // The gesture, then the wait sign.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

protected:
  void Thrown(glm::vec2 v) override;

private:
  // Waits 3.5 s, then (unless the game is over) puts the ball at the pipe moving 50 units/s along z.
  jp::Routine EsperarRecolocar();
};

// The booth controller.
class Ctrl_JuegoCamellos : public Juego {
public:
  // The booth of the running scene (set when it starts); camels and ball call back through it.
  static jp::Ref<Ctrl_JuegoCamellos> Instance;

  std::vector<jp::Ref<Ctrl_Camello>> lCamellos;  // the player's camel first, then the computer camels
  jp::Ref<jp::GameObject> goPosTuberia;          // pipe mouth where a scored ball comes back
  jp::Ref<jp::GameObject> goPartBola;            // effect at the pipe
  jp::Ref<jp::GameObject> pfPuntosTiro;          // inactive score pop-up template (a Ctrl_PuntosGanados)
  jp::Ref<jp::RectTransform> rtHud;
  jp::Ref<jp::GameObject> goMeta;                // finish marker
  std::shared_ptr<jp::AudioClip> audio_loopMovCamello;

  // Fits the track to the screen's aspect: the finish marker, the camels' start, finish and speed.
  void RecolocarInicioFin();
  // The ball scored in agujero: the player's camel moves on, a pop-up rises over the hole.
  void PuntosJugador(Ctrl_AgujeroCamellos* agujero);
  // The player's camel has arrived: the place, silence on the track, the end.
  void LlegadaMeta();
  // The player's place at the finish; -1 before it.
  int ObtPuntos() override;
  // 30, 20, 15, 10, 5 tickets for places 1 to 5, else 2.
  int ObtTickets() override;

  // The factor the track is scaled by on a screen of this width and height (0.8 on 1125 x 2436).
  static float ScreenFactor(float width, float height);

  // Booth start: Instance, the track fitted, then the frame.
  void Start() override;
  // Gravity with its pull along z, every frame.
  void Update() override;
  void OnDestroy() override;
  void Reflect(jp::Reflector& r) override;

private:
  int puestoLlegada = -1;
};
