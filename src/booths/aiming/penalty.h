#pragma once
// The penalty booth: a ball on the spot, a keeper sliding along the goal line and turning at random, kicks
// made by dragging from the ball, goals that refill the clock, and bonus targets put up every third goal.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "booths/kit/drag_ball.h"
#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/material.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class Image;
class MeshRenderer;
class RectTransform;
class TextMesh;
}  // namespace jp

// The keeper: slides along its local x axis between posXMin and posXMax and turns at random moments.
class Ctrl_Portero : public jp::Component {
public:
  int dir = 1;               // +1 or -1
  float velMov = 0;          // local units per second of scaled time
  float posXMin = 0, posXMax = 0;
  bool mover = false;        // slides only while set
  float tCambiosLocos = 1;   // mean seconds between random turns

  // Starts the random turns for the whole game; relaxed play slows the keeper by a third.
  void Start() override;
  // Slides one frame and turns at the ends of the range.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

  // Negates dir after 0.7 to 1.4 times tCambiosLocos seconds of scaled time, again and again.
  jp::Routine LoopCambiaDirRandom();
};

// The ball: turns a drag that began on it into a kick and tells the booth about goals.
class Ctrl_BolaPortero : public DragBall {
public:
  jp::Ref<jp::GameObject> partGol;  // goal effect, shown when this ball scores

  // A press on the waiting ball begins a drag; one on a kicked ball goes to the booth (TakePress).
  void OnMouseDown() override;
  // Goal mouth ("porteria") and the gap between the keeper's legs ("cano").
  void OnTriggerEnter(jp::Collider* other) override;
  void Reflect(jp::Reflector& r) override;

  // This ball has scored.
  bool Scored() const { return gol; }
  // This ball passed between the keeper's legs before scoring.
  bool ScoredDouble() const { return doble; }

protected:
  // Hands the drag (screen pixels, z 0) to the booth's DispararBola.
  void Thrown(glm::vec3 vPosDif) override;

private:
  bool gol = false;
  bool doble = false;
};

// The finger-sized area round the penalty spot: a press on it is a press on the ball, also while the ball
// is still on its way back after a kick.
class PenaltySpot : public jp::Component {
public:
  // Hands the press to the booth, which gives it to the waiting ball as soon as the ball is back.
  void OnMouseDown() override;
};

// A bonus target: hit by a kicked ball ("pelota") it goes down and pays 5 points.
class Ctrl_PuntosExtra : public jp::Component {
public:
  // Books the hit when the other collider is a kicked ball.
  void OnTriggerEnter(jp::Collider* other) override;
};

// The booth controller: the clock, the kicks, goals and bonus points, difficulty and the keeper's looks.
class Ctrl_JuegoPortero : public Juego {
public:
  // The booth of the running scene (set when it starts); the ball and the targets call back through it.
  static jp::Ref<Ctrl_JuegoPortero> Instance;

  jp::Ref<jp::GameObject> pfBola;  // the waiting ball, also the template of every kicked ball
  jp::Ref<jp::TextMesh> txtPuntos;
  jp::Ref<Ctrl_Portero> portero;
  float tAct = 0;      // seconds left
  float tTotal = 0;    // seconds of the full clock, and its cap
  jp::Ref<jp::Image> imgTiempo;
  jp::Ref<jp::GameObject> pfPuntosTiro;  // inactive score pop-up template (a Ctrl_PuntosGanados)
  jp::Ref<jp::RectTransform> rtHud;
  std::vector<jp::Ref<jp::GameObject>> lGOPuntosExtra;  // bonus targets, inactive until put up
  std::shared_ptr<jp::AudioClip> audio_gol, audio_disparo;
  std::vector<jp::Material> lMaterialesPortero;  // the keeper's looks by index
  jp::Ref<jp::MeshRenderer> mrPortero;
  // Shown from a kick until the waiting ball is back: a ball rolling back to the spot (animated in the scene).
  jp::Ref<jp::GameObject> returningBall;

  // The kick: vPosDif is the pointer's movement from press to release, screen pixels (z 0). Ignored
  // after the clock has run out and while the waiting ball is hidden.
  void DispararBola(glm::vec3 vPosDif);
  // A goal by the ball goBalon; doble marks a goal through the keeper's legs.
  void AddGol(jp::GameObject* goBalon, bool doble);
  // A press began on a kicked ball or round the spot at pointer position from (screen pixels): the waiting
  // ball takes the drag now, or the moment it is back if the finger is still down then.
  void TakePress(glm::vec3 from);
  // A bonus target (goBalon, where the pop-up rises) was hit for iPuntos points.
  void AddPuntosExtra(jp::GameObject* goBalon, int iPuntos);
  // Puts up one bonus target at random and adds a second to the clock.
  void SacarPuntosExtra();
  // Gives the keeper look iMat of lMaterialesPortero.
  void CambiarMatPortero(int iMat);
  int ObtPuntos() override;
  // Tickets for the points on the ladder starting at 3 with step 1.
  int ObtTickets() override;

  // Goals scored, each counting one whether double or not.
  int Goals() const { return contGoles; }
  // The clock is still running and kicks are taken.
  bool IsRunning() const { return iniciado; }

  // Booth start: the clock, then the frame.
  void Start() override;
  // Runs the clock down; once it is empty and no kicked ball is still in flight, ends the booth.
  void Update() override;
  void OnDestroy() override;
  void Reflect(jp::Reflector& r) override;

private:
  void SubirDificultad();
  // Gives a waiting press to the ball once it is back; drops it when the finger was lifted first.
  void HandOverPress();
  void ShowPoints(jp::GameObject* go, int puntos);
  // Shows the waiting ball again 1 s of scaled time after a kick.
  jp::Routine PostDisparar();
  // A kicked ball that has neither scored nor gone yet (it may still score).
  bool BallInFlight() const;

  bool iniciado = true;
  bool pressWaiting_ = false;  // a press waits for the ball to come back
  glm::vec3 pressFrom_{0.0f};
  bool waitingForBalls_ = false;  // the clock is out; the end waits for the balls in flight
  std::vector<jp::Ref<jp::GameObject>> kickedBalls_;
  int numGoles = 0;
  int contGoles = 0;
  int matPortero = 0;
};
