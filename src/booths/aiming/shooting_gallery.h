#pragma once
// The shooting-gallery booth: one target at a time slides along a rail; dragging turns and tilts the
// rifle's camera, releasing fires a pellet straight ahead. Rings score their points, the 3 and 5 rings
// also buy time, and every hit brings a faster target. Runs against a clock.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class Camera;
class Image;
class Label;
class RectTransform;
struct Collision;
}  // namespace jp
class Ctrl_PuntosGanados;

// A target on the rail: slides along its parent's local x between the booth's limits, bouncing at them.
// Its object also carries the animator with the trigger "ocultar" (the target falls back).
class Ctrl_DianaDisparos : public jp::Component {
public:
  float velX = 0;     // speed along local x, metres per second
  float fDir = 1;     // +1 or -1; 0 once taken down
  bool activa = true;  // can still be scored

  // Reads the pace of relaxed play.
  void Start() override;
  // Slides and turns round at the booth's limits (scaled time).
  void Update() override;
  // Takes the target down: no more scoring, the fall animation, destroyed 1.5 s of scaled time later.
  void Desactivar();
  void Reflect(jp::Reflector& r) override;

private:
  float motion_ = 1;  // relaxed play slows the slide by a third
};

// One scoring piece of a target (its collider is tagged "diana").
class Ctrl_TrozoDiana : public jp::Component {
public:
  jp::Ref<Ctrl_DianaDisparos> diana;  // the target it belongs to
  int iPuntos = 1;                     // points of this ring

  void Reflect(jp::Reflector& r) override;
};

// A pellet: shows itself 0.1 s after it starts (the template's mesh is hidden, so it never appears inside
// the rifle), scores on its first contact only, and is destroyed 5 s after it starts.
class Ctrl_BalaDianas : public jp::Component {
public:
  jp::Ref<jp::GameObject> goPart;  // impact effect, shown at the first contact

  // Starts ActivarBala and the 5 s life.
  void Start() override;
  // The first contact: a ring of a live target scores and takes it down; anything else uses the shot up.
  void OnCollisionEnter(const jp::Collision& c) override;
  void Reflect(jp::Reflector& r) override;
  // Waits 0.1 s of scaled time, then shows the pellet's mesh.
  jp::Routine ActivarBala();

private:
  void ShowMesh(bool on);
  // Used up: scores no more, holds still and no longer collides.
  void Spend();
  bool unspent_ = true;
};

// Passes a press on its collider to a handler (the aiming surface in front of the rifle).
class Ctrl_SuperficiePulsar : public jp::Component {
public:
  jp::Callback alPulsar;  // called on every press that lands on this object's collider

  // Calls alPulsar (nothing when it is unbound).
  void OnMouseDown() override;
  void Reflect(jp::Reflector& r) override;
};

// The booth controller: the aiming drag, the shots, the targets, the score and the clock.
class Ctrl_JuegoDisparos : public Juego {
public:
  // The booth of the running scene (set when it starts); targets and shots call back through it.
  static jp::Ref<Ctrl_JuegoDisparos> Instance;

  jp::Ref<jp::Camera> camara;                     // the aiming camera; shots start at its position
  jp::Ref<jp::GameObject> pfDisparo;              // inactive shot template (Ctrl_BalaDianas + body + collider)
  std::vector<jp::Ref<Ctrl_DianaDisparos>> lPFDiana;  // inactive target templates, each on the rail
  float posXMin = -2, posXMax = 2;                // the rail's local x range, metres
  jp::Ref<jp::GameObject> goPartDisparo;          // muzzle effect, restarted at every shot
  jp::Ref<jp::Label> txtPuntos;
  jp::Ref<Ctrl_PuntosGanados> pfPuntosTiro;       // inactive score pop-up template inside the interface
  jp::Ref<jp::RectTransform> rtHud;               // where pop-ups are placed
  float rotYMax = 40;                             // turn limit either side, degrees
  float rotXMax = 25;                             // tilt limit up or down, degrees
  int tMax = 20;                                  // seconds on the clock, and its cap
  jp::Ref<jp::Image> barraTiempo;                 // fill = seconds left / tMax
  std::shared_ptr<jp::AudioClip> audio_disparo, audio_impacto;

  // Run state (not scene fields).
  bool pulsado = false;        // a drag is under way
  glm::vec3 vPosAnt{0.0f};     // pointer at the last drag step, screen pixels
  int iPuntos = 0;
  float tRestante = 0;         // seconds left
  bool iniciado = true;        // cleared when the clock runs out
  float velDianasAct = 3;      // speed of the next target, metres per second

  // Bound to a press on the aiming surface: starts a drag only if the pointer went down this frame.
  void EmpezarDisparoArrastrar();
  // Fires one shot along the camera's forward direction (only while the clock runs).
  void Disparar();
  // Clones a random target template on the rail at a random x, heading a random way, 0.3 m/s faster
  // than the last.
  void CrearDiana();
  // A ring worth puntosAdd of the target goDiana was hit: score, next target, sound, time, pop-up.
  void AddPuntos(int puntosAdd, jp::GameObject* goDiana);
  int ObtPuntos() override;
  // Tickets for iPuntos on the ladder starting at 3 with step 1.
  int ObtTickets() override;

  // Booth start: the frame, the clock, the first target.
  void Start() override;
  // Release fires, a held drag aims, the clock runs down and ends the booth at 0.
  void Update() override;
  void OnDestroy() override;
  void Reflect(jp::Reflector& r) override;

};
