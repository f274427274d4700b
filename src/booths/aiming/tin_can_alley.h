#pragma once
// The tin-can booth: towers of cans on a shelf, three balls per tower thrown by a drag from the waiting
// ball or by the needle shot, a camera that turns with a drag, and a new round whenever the gold cans of a
// tower are all down.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "booths/kit/drag_ball.h"
#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class Camera;
class Image;
class RectTransform;
class Label;
}  // namespace jp

// A can: watches its own rest position and reports once to the booth when it has been knocked over.
class Ctrl_Tarro : public jp::Component {
public:
  int iPuntos = 1;    // points paid when this can falls
  bool gold = false;  // the gold cans of a tower bring the next round

  // Starts the watch (ComprobarDerribado) for the can's lifetime.
  void Start() override;
  void Reflect(jp::Reflector& r) override;

  // The can has been seen knocked over (it has reported).
  bool KnockedOver() const { return derribado; }

private:
  // Waits 0.5 s for the tower to settle, then checks every 0.15 s whether the can has moved over 0.25.
  jp::Routine ComprobarDerribado();

  bool derribado = false;
  glm::vec3 vPosIni{0.0f};
};

// The ball: a drag that begins on it, the waiting ball or a thrown one, throws the waiting ball.
class Ctrl_BolaTarros : public DragBall {
protected:
  // Hands the drag (screen pixels, z 0) to the booth's DispararBola.
  void Thrown(glm::vec3 vPosDif) override;
};

// The booth controller: towers by round, the balls of each tower, the camera drag, the needle shot, the
// score and the end of the game.
class Ctrl_JuegoTarros : public Juego {
public:
  // The booth of the running scene (set when it starts); cans and balls call back through it.
  static jp::Ref<Ctrl_JuegoTarros> Instance;

  jp::Ref<jp::GameObject> pfBola;  // the waiting ball, also the template of every thrown ball
  int numBolasCont = 3;            // balls left for the current tower
  int numBolasMax = 3;             // balls given with each tower
  jp::Ref<jp::Label> txtPuntos;  // the score, in the interface so it stays in view as the camera turns
  int iPuntos = 0;
  jp::Ref<jp::GameObject> pfPuntosTiro;  // inactive score pop-up template (a Ctrl_PuntosGanados)
  jp::Ref<jp::RectTransform> rtHud;
  std::vector<jp::Ref<jp::Image>> lImgTirosBolas;  // one icon per ball of the tower
  jp::Ref<jp::Camera> camara;
  float rotYMax = 40;  // degrees either side
  float rotXMax = 25;  // degrees up or down
  bool pulsado = false;  // a camera drag is under way
  jp::Ref<jp::GameObject> goBarraHorizontal;
  jp::Ref<jp::GameObject> goBotones;
  float posXMaxAguja = 0;  // half travel of the needle, its parent's local units
  float velXAguja = 0;     // local units per second of scaled time
  float dirAguja = 1;
  jp::Ref<jp::GameObject> goAguja;
  std::vector<jp::Ref<jp::GameObject>> lTorresPF, lTorresPF2, lTorresPF3, lTorresPF4;  // inactive templates
  int numTarrosOro = 1;  // gold cans of the current tower still standing
  int iRonda = 1;
  std::shared_ptr<jp::AudioClip> audio_derribarTarro;

  // A can has fallen: scores it, shows its pop-up and, on the last gold can, starts the next round.
  void TarroTirado(Ctrl_Tarro* tarro);
  // The drag throw: vPosDif is the pointer's movement from press to release, screen pixels (z 0).
  void DispararBola(glm::vec3 vPosDif);
  // Handlers of the scene's controls: aim drag, needle shot, needle stop, drag on the aiming surface.
  void ClickApuntar();
  void ClickDisparar();
  void ClickPararAguja();
  void DispararDown();
  void DispararUp();
  // The needle shot: a ball from the camera straight ahead; uses up no ball.
  void Disparar();
  // Moves the needle one frame and turns it at the ends of its travel.
  void ActualizarAguja();
  // White icons for the balls left, black for the rest.
  void ActualizarNumBolas();
  // Builds the tower of the round (tier and template drawn at random) and refills the balls.
  void CrearTorre();
  int ObtPuntos() override;
  // Tickets for the points on the ladder starting at 10 with step 10.
  int ObtTickets() override;

  // Control phase: the buttons shown, a camera drag, the needle sweeping, a needle shot under way.
  enum class Phase { Buttons = 0, Aiming = 1, Needle = 2, NeedleShot = 4 };
  // The control phase now.
  Phase ControlPhase() const { return iFase; }
  // The game is running (cleared when it ends).
  bool IsRunning() const { return iniciado; }
  // The current tower (null before the first one).
  jp::GameObject* CurrentTower() const { return goTorreAct.get(); }
  // Balls thrown by drag at the current tower.
  const std::vector<jp::Ref<jp::GameObject>>& ThrownBalls() const { return lBolasTiradas; }

  // Booth start: the frame, then the first tower.
  void Start() override;
  // Ends drags on release, turns the camera while dragging, sweeps the needle.
  void Update() override;
  void OnDestroy() override;
  void Reflect(jp::Reflector& r) override;

private:
  float motionFactor_ = 1;  // relaxed play slows the needle by a third
  jp::Routine PostDisparar();
  jp::Routine EsperarDisparar();
  jp::Routine EsperarDerribadooro();
  // Once no ball is left: checks 50 times 0.1 s apart for one, then hides the ball and ends the game.
  jp::Routine WaitForBallOrEnd();

  bool iniciado = true;
  glm::vec3 vPosAnt{0.0f};
  Phase iFase = Phase::Buttons;
  std::vector<jp::Ref<jp::GameObject>> lBolasTiradas;
  jp::Ref<jp::GameObject> goTorreAct;
};
