/*
 * Runs a can-knocking game in rounds, with two ways to shoot that share one waiting ball as their
 * template. A drag on the ball goes through Thrown to DispararBola, which spends a ball; the
 * buttons lead through the needle phases to EsperarDisparar and Disparar. Cans watch themselves
 * and report to TarroTirado, and the last gold one starts the routine that clears the tower and
 * calls CrearTorre. That call refills numBolasCont, which is also what ends the countdown to the
 * end of the game in WaitForBallOrEnd.
 */
#include "booths/aiming/tin_can_alley.h"

#include <string>

#include "audio/audio_manager.h"
#include "booths/kit/camera_drag.h"
#include "frame/accessibility.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
// The drag throw: 1500 along the aim, 400 per inch of drag across and up.
constexpr DragBallLaw kDragThrow{1500.0f, 400.0f};
}  // namespace

// ----------------------------------------------------------------------------------------------- can

void Ctrl_Tarro::Reflect(Reflector& r) {
  r.Field("iPuntos", iPuntos);
  r.Field("gold", gold);
}

void Ctrl_Tarro::Start() { StartRoutine(ComprobarDerribado()); }

// The rest position is taken after the settling wait, so small shifts while the tower comes to
// rest do not count. Distance is measured from that position and not from the last check, so slow
// slides add up: 0.2 across and 0.2 down make about 0.28, past the 0.25 limit. Leaving the loop
// ends the routine, hence a single report per can.
Routine Ctrl_Tarro::ComprobarDerribado() {
  co_await WaitForSeconds{0.5f};
  vPosIni = transform().localPosition();
  while (!derribado) {
    co_await WaitForSeconds{0.15f};
    if (glm::distance(vPosIni, transform().localPosition()) > 0.25f) derribado = true;
  }
  if (Ctrl_JuegoTarros* booth = Ctrl_JuegoTarros::Instance.get()) booth->TarroTirado(this);
}

// ---------------------------------------------------------------------------------------------- ball

void Ctrl_BolaTarros::Thrown(glm::vec3 vPosDif) {
  if (Ctrl_JuegoTarros* booth = Ctrl_JuegoTarros::Instance.get()) booth->DispararBola(vPosDif);
}

// --------------------------------------------------------------------------------------------- booth

Ref<Ctrl_JuegoTarros> Ctrl_JuegoTarros::Instance;

void Ctrl_JuegoTarros::Reflect(Reflector& r) {
  Juego::Reflect(r);
  r.Field("pfBola", pfBola);
  r.Field("numBolasCont", numBolasCont);
  r.Field("numBolasMax", numBolasMax);
  r.Field("txtPuntos", txtPuntos);
  r.Field("iPuntos", iPuntos);
  r.Field("pfPuntosTiro", pfPuntosTiro);
  r.Field("rtHud", rtHud);
  r.Field("lImgTirosBolas", lImgTirosBolas);
  r.Field("camara", camara);
  r.Field("rotYMax", rotYMax);
  r.Field("rotXMax", rotXMax);
  r.Field("pulsado", pulsado);
  r.Field("goBarraHorizontal", goBarraHorizontal);
  r.Field("goBotones", goBotones);
  r.Field("posXMaxAguja", posXMaxAguja);
  r.Field("velXAguja", velXAguja);
  r.Field("dirAguja", dirAguja);
  r.Field("goAguja", goAguja);
  r.Field("lTorresPF", lTorresPF);
  r.Field("lTorresPF2", lTorresPF2);
  r.Field("lTorresPF3", lTorresPF3);
  r.Field("lTorresPF4", lTorresPF4);
  r.Field("numTarrosOro", numTarrosOro);
  r.Field("iRonda", iRonda);
  r.Field("audio_derribarTarro", audio_derribarTarro);
  r.Handler("ClickApuntar", [this] { ClickApuntar(); });
  r.Handler("ClickDisparar", [this] { ClickDisparar(); });
  r.Handler("ClickPararAguja", [this] { ClickPararAguja(); });
  r.Handler("DispararDown", [this] { DispararDown(); });
  r.Handler("DispararUp", [this] { DispararUp(); });
}

// iPuntos is also a scene field, so a value stored there is cleared here. Instance is set before
// the first tower, whose cans report through it.
void Ctrl_JuegoTarros::Start() {
  motionFactor_ = Accessibility::MotionFactor();
  iPuntos = 0;
  Instance = this;
  ActualizarNumBolas();
  IniciarJuego();
  CrearTorre();
}

void Ctrl_JuegoTarros::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void Ctrl_JuegoTarros::Update() {
  // A release ends a camera drag and brings the buttons back; it fires nothing. pulsado is not set
  // by a drag on the ball, so that release passes through here without effect.
  if (Input::GetMouseButtonUp()) {
    if (pulsado) {
      iFase = Phase::Buttons;
      SetActiveIfAlive(goBotones, true);
      pulsado = false;
    }
  } else if (pulsado && iniciado && camara) {
    glm::vec2 p = Input::mousePosition();
    DragCamera(camara->transform(), glm::vec2(vPosAnt), p, rotXMax, rotYMax);
    vPosAnt = glm::vec3(p, 0);
  }
  if (iFase == Phase::Needle) ActualizarAguja();
}

void Ctrl_JuegoTarros::ActualizarAguja() {
  if (!goAguja) return;
  glm::vec3 p = goAguja->transform().localPosition();
  p.x += Time::deltaTime() * velXAguja * motionFactor_ * dirAguja;
  goAguja->transform().SetLocalPosition(p);
  // The needle turns only when it is past an end and still heading outwards, so an overshoot of
  // more than one frame's travel does not make it flip back and forth.
  if ((p.x < -posXMaxAguja && dirAguja < 0) || (p.x > posXMaxAguja && dirAguja > 0)) dirAguja = -dirAguja;
}

void Ctrl_JuegoTarros::ActualizarNumBolas() {
  // Icons count from 1 for the comparison: with 2 balls left, the first two are white and the
  // third is black.
  for (size_t i = 0; i < lImgTirosBolas.size(); ++i)
    if (Image* img = lImgTirosBolas[i].get())
      img->color = int(i) + 1 <= numBolasCont ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
}

// Tiers are tried from the highest down, each with its own draw, so round 9 can miss the fourth
// tier and still get the third, the second or the first. Rounds 1 and 2 use the first tier. The
// gold number set with each tier has to match the gold cans in its templates, because TarroTirado
// counts it down to 0 to end the round.
void Ctrl_JuegoTarros::CrearTorre() {
  const std::vector<Ref<GameObject>>* templates = &lTorresPF;
  int gold = 1;
  if (iRonda > 8 && !lTorresPF4.empty() && Random::Range(0, 100) > 50) {
    templates = &lTorresPF4;
    gold = 5;
  } else if (iRonda > 5 && !lTorresPF3.empty() && Random::Range(0, 100) > 50) {
    templates = &lTorresPF3;
    gold = 3;
  } else if (iRonda >= 3 && !lTorresPF2.empty() && Random::Range(0, 100) > 40) {
    templates = &lTorresPF2;
    gold = 2;
  }
  numTarrosOro = gold;
  if (templates->empty()) {
    Debug::LogWarning("Ctrl_JuegoTarros: no tower templates");
  } else if (GameObject* pf = Random::Pick(*templates).get()) {
    Transform* parent = pf->transform().parent();
    GameObject* tower = Instantiate(pf, parent ? parent->gameObject() : nullptr);
    glm::vec3 pos = pf->transform().localPosition();
    // Only first-tier towers are shifted sideways, by up to 5.5 either way; the others stand where
    // their template does.
    if (templates == &lTorresPF) pos.x += Random::Range(-5.5f, 5.5f);
    tower->transform().SetLocalPosition(pos);
    tower->SetActive(true);
    goTorreAct = tower;
  }
  numBolasCont = numBolasMax;
  ActualizarNumBolas();
  SetActiveIfAlive(pfBola, true);
}

void Ctrl_JuegoTarros::ClickApuntar() {
  iFase = Phase::Aiming;
  SetActiveIfAlive(goBotones, false);
  pulsado = true;
  // The drag is measured from this point; with a stale vPosAnt the camera would jump on the first
  // step.
  vPosAnt = glm::vec3(Input::mousePosition(), 0);
}

void Ctrl_JuegoTarros::DispararDown() {
  pulsado = true;
  vPosAnt = glm::vec3(Input::mousePosition(), 0);
}

// Nothing to do here, since Update ends the drag when the button is released.
void Ctrl_JuegoTarros::DispararUp() {}

void Ctrl_JuegoTarros::ClickDisparar() {
  iFase = Phase::Needle;
  SetActiveIfAlive(goBotones, false);
  SetActiveIfAlive(goBarraHorizontal, true);
}

// Leaving the Needle phase stops the sweep at once, as Update moves the needle in that phase
// alone.
void Ctrl_JuegoTarros::ClickPararAguja() {
  iFase = Phase::NeedleShot;
  StartRoutine(EsperarDisparar());
}

// The ball is spent before PostDisparar starts, so that routine sees the new count. Hiding pfBola
// leaves no waiting ball on show until PostDisparar brings it back.
void Ctrl_JuegoTarros::DispararBola(glm::vec3 vPosDif) {
  if (!iniciado || numBolasCont < 1 || !pfBola) return;
  numBolasCont -= 1;
  ActualizarNumBolas();
  glm::vec3 forward = camara ? camara->transform().forward() : glm::vec3(0, 0, 1);
  GameObject* bola = ThrowClone(*pfBola, forward, vPosDif, kDragThrow, "Ctrl_JuegoTarros");
  pfBola->SetActive(false);
  StartRoutine(PostDisparar());
  lBolasTiradas.push_back(bola);
}

void Ctrl_JuegoTarros::Disparar() {
  if (!iniciado || !pfBola) return;
  GameObject* ball = Instantiate(pfBola.get(), camara ? camara->transform().position() : pfBola->transform().position(),
                                 pfBola->transform().rotation());
  // EsperarDisparar has hidden pfBola by now, so the clone has to be switched on itself. The body
  // is made non-kinematic because forces do not move a kinematic one.
  ball->SetActive(true);
  if (auto* rb = ball->GetComponent<Rigidbody>()) {
    rb->isKinematic = false;
    glm::vec3 forward = camara ? camara->transform().forward() : glm::vec3(0, 0, 1);
    rb->AddForce(forward * 8000.0f, ForceMode::Force);
  }
  // Needle shots are kept in no list, so they clear themselves once well past the shelf.
  Destroy(ball, 4);
}

// With balls left, the wait at the end returns at once. After the last ball it runs for about 5
// seconds, so the game ends some 6 seconds after the throw unless a new tower refills the count.
Routine Ctrl_JuegoTarros::PostDisparar() {
  co_await WaitForSeconds{1.0f};
  if (numBolasCont >= 1) SetActiveIfAlive(pfBola, true);
  co_await WaitForBallOrEnd();
}

Routine Ctrl_JuegoTarros::WaitForBallOrEnd() {
  for (int cont = 0; numBolasCont == 0; ++cont) {
    if (cont >= 50) {
      SetActiveIfAlive(pfBola, false);
      // A drag throw and a needle shot can each have this wait running at the same time; iniciado
      // lets one of them call Terminar.
      if (iniciado) {
        iniciado = false;
        Terminar();
      }
      co_return;
    }
    co_await WaitForSeconds{0.1f};
  }
}

// The shot leaves 0.75 seconds after the needle stops, and the buttons return 0.5 seconds later.
// With no balls left, the phase stays at NeedleShot until a refill or the end of the game.
Routine Ctrl_JuegoTarros::EsperarDisparar() {
  SetActiveIfAlive(pfBola, false);
  co_await WaitForSeconds{0.5f};
  SetActiveIfAlive(goBarraHorizontal, false);
  co_await WaitForSeconds{0.25f};
  Disparar();
  co_await WaitForSeconds{0.5f};
  SetActiveIfAlive(goBotones, true);
  if (numBolasCont >= 1) {
    SetActiveIfAlive(pfBola, true);
    iFase = Phase::Buttons;
    co_return;
  }
  co_await WaitForBallOrEnd();
  iFase = Phase::Buttons;
}

void Ctrl_JuegoTarros::TarroTirado(Ctrl_Tarro* tarro) {
  if (!tarro) return;
  if (AudioManager* am = AudioManager::Instance.get(); am && audio_derribarTarro)
    am->PlaySound(audio_derribarTarro, 1, true);
  iPuntos += tarro->iPuntos;
  if (txtPuntos) txtPuntos->SetText(std::to_string(iPuntos));
  if (pfPuntosTiro)
    ShowScorePopup(pfPuntosTiro->GetComponent<Ctrl_PuntosGanados>(), tarro->transform().position(), rtHud.get(),
                   tarro->iPuntos);
  if (tarro->gold) {
    numTarrosOro -= 1;
    // Testing for exactly 0 starts one round change per tower, even if a further gold can takes
    // the count below it. iRonda goes up now, and CrearTorre reads it when the routine gets there.
    if (numTarrosOro == 0) {
      iRonda += 1;
      StartRoutine(EsperarDerribadooro());
    }
  }
}

// The old tower stays for 3.5 seconds, so other cans still falling can score. The new one comes
// 0.5 seconds after it is removed, 4 seconds after the last gold can was reported.
Routine Ctrl_JuegoTarros::EsperarDerribadooro() {
  co_await WaitForSeconds{2.0f};
  SetActiveIfAlive(hudRonda, true);
  co_await WaitForSeconds{0.5f};
  if (AudioManager* am = AudioManager::Instance.get(); am && am->audioRonda) am->PlaySound(am->audioRonda, 1, true);
  co_await WaitForSeconds{1.0f};
  SetTriggerOn(hudRonda.get(), "out");
  if (goTorreAct) Destroy(goTorreAct.get());
  // A thrown ball may already be gone, so each reference is checked before it is destroyed.
  for (auto& b : lBolasTiradas)
    if (b) Destroy(b.get());
  lBolasTiradas.clear();
  co_await WaitForSeconds{0.5f};
  CrearTorre();
  co_await WaitForSeconds{0.5f};
  SetActiveIfAlive(hudRonda, false);
}

int Ctrl_JuegoTarros::ObtPuntos() { return iPuntos; }

int Ctrl_JuegoTarros::ObtTickets() { return TicketLadder(iPuntos, 10, 10); }
