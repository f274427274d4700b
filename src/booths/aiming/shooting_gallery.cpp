/*
 * Runs a timed target shoot around one booth object that holds the score, the seconds left and the
 * next target's speed. The booth's Update turns a held pointer into camera movement and its
 * release into a pellet. The pellet's first contact looks up the ring it struck and calls the
 * booth's AddPuntos, which scores and makes the next target, and then the struck target is taken
 * down. Targets and pellets reach the booth through the static Instance, and skip turning or
 * scoring while it is null.
 */
#include "booths/aiming/shooting_gallery.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.h"
#include "booths/kit/camera_drag.h"
#include "frame/accessibility.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/anim/animator.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

using namespace jp;

// -------------------------------------------------------------------------------------------- target

void Ctrl_DianaDisparos::Reflect(Reflector& r) {
  r.Field("velX", velX);
  r.Field("fDir", fDir);
  r.Field("activa", activa);
}

void Ctrl_DianaDisparos::Start() { motion_ = Accessibility::MotionFactor(); }

void Ctrl_DianaDisparos::Update() {
  glm::vec3 p = transform().localPosition();
  p.x += velX * fDir * motion_ * Time::deltaTime();
  transform().SetLocalPosition(p);
  Ctrl_JuegoDisparos* booth = Ctrl_JuegoDisparos::Instance.get();
  if (!booth) return;
  // Heading is tested along with position: a target that overshoots a limit turns once and keeps
  // its new heading on the way back, where a test on position alone would flip it each frame. With
  // fDir at 0 neither side matches.
  if ((p.x > booth->posXMax && fDir > 0) || (p.x < booth->posXMin && fDir < 0)) fDir = -fDir;
}

// The object stays for the fall, so clearing activa is what stops a second pellet from scoring it
// meanwhile.
void Ctrl_DianaDisparos::Desactivar() {
  activa = false;
  SetTriggerOn(gameObject(), "ocultar");
  fDir = 0;
  Destroy(gameObject(), 1.5f);
}

// ---------------------------------------------------------------------------------------------- ring

void Ctrl_TrozoDiana::Reflect(Reflector& r) {
  r.Field("diana", diana);
  r.Field("iPuntos", iPuntos);
}

// ---------------------------------------------------------------------------------------------- shot

void Ctrl_BalaDianas::Reflect(Reflector& r) { r.Field("goPart", goPart); }

void Ctrl_BalaDianas::Start() {
  StartRoutine(ActivarBala());
  Destroy(gameObject(), 5.0f);
}

Routine Ctrl_BalaDianas::ActivarBala() {
  co_await WaitForSeconds{0.1f};
  ShowMesh(true);
}

void Ctrl_BalaDianas::ShowMesh(bool on) {
  if (auto* mr = GetComponent<MeshRenderer>()) mr->SetEnabled(on);
}

void Ctrl_BalaDianas::OnCollisionEnter(const Collision& c) {
  if (!unspent_) return;
  Ctrl_DianaDisparos* target = nullptr;
  Ctrl_TrozoDiana* ring = nullptr;
  // An untagged object, or a tagged one without a ring or a target set, leaves target null and the
  // pellet is used up without points.
  if (c.gameObject && c.gameObject->CompareTag("diana")) {
    ring = c.gameObject->GetComponent<Ctrl_TrozoDiana>();
    target = ring ? ring->diana.get() : nullptr;
  }
  SetActiveIfAlive(goPart, true);
  ShowMesh(false);
  // Stopped before scoring: if the routine has not shown the mesh yet, it must not bring it back.
  StopAllRoutines();
  Spend();
  if (target && target->activa) {
    if (Ctrl_JuegoDisparos* booth = Ctrl_JuegoDisparos::Instance.get())
      booth->AddPuntos(ring->iPuntos, target->gameObject());
    target->Desactivar();
  }
}

void Ctrl_BalaDianas::Spend() {
  unspent_ = false;
  // A swept shot stops on the face it meets; left solid there, it would take the next shot aimed at the
  // same spot. It stays where it struck, with its impact, and meets nothing more.
  if (auto* rb = GetComponent<Rigidbody>()) rb->isKinematic = true;
  if (auto* col = GetComponent<SphereCollider>()) col->SetEnabled(false);
}

// ------------------------------------------------------------------------------------ aiming surface

void Ctrl_SuperficiePulsar::Reflect(Reflector& r) { r.Field("alPulsar", alPulsar); }

void Ctrl_SuperficiePulsar::OnMouseDown() {
  if (!alPulsar.empty()) alPulsar.Invoke();
}

// --------------------------------------------------------------------------------------------- booth

Ref<Ctrl_JuegoDisparos> Ctrl_JuegoDisparos::Instance;

void Ctrl_JuegoDisparos::Reflect(Reflector& r) {
  Juego::Reflect(r);
  r.Field("camara", camara);
  r.Field("pfDisparo", pfDisparo);
  r.Field("lPFDiana", lPFDiana);
  r.Field("posXMin", posXMin);
  r.Field("posXMax", posXMax);
  r.Field("goPartDisparo", goPartDisparo);
  r.Field("txtPuntos", txtPuntos);
  r.Field("pfPuntosTiro", pfPuntosTiro);
  r.Field("rtHud", rtHud);
  r.Field("rotYMax", rotYMax);
  r.Field("rotXMax", rotXMax);
  r.Field("tMax", tMax);
  r.Field("barraTiempo", barraTiempo);
  r.Field("audio_disparo", audio_disparo);
  r.Field("audio_impacto", audio_impacto);
  r.Handler("EmpezarDisparoArrastrar", [this] { EmpezarDisparoArrastrar(); });
  r.Handler("Disparar", [this] { Disparar(); });
}

void Ctrl_JuegoDisparos::Start() {
  IniciarJuego();
  // Relaxed play: half as much time again, and the cap that time bonuses fill up to with it.
  tMax = int(std::lround(float(tMax) * Accessibility::ClockFactor()));
  tRestante = float(tMax);
  Instance = this;
  CrearDiana();
}

void Ctrl_JuegoDisparos::OnDestroy() {
  // A booth that started later may already have put itself here, and its entry must survive.
  if (Instance.get() == this) Instance = nullptr;
}

// The release is tested first, so the shot leaves along the aim of the last drag frame, without
// the pointer's movement in the release frame.
void Ctrl_JuegoDisparos::Update() {
  if (Input::GetMouseButtonUp()) {
    if (pulsado) {
      Disparar();
      pulsado = false;
    }
  } else if (pulsado && iniciado && camara) {
    glm::vec2 p = Input::mousePosition();
    DragCamera(camara->transform(), glm::vec2(vPosAnt), p, rotXMax, rotYMax);
    vPosAnt = glm::vec3(p, 0);
  }

  tRestante = std::max(tRestante - Time::deltaTime(), 0.0f);
  if (barraTiempo) barraTiempo->fillAmount = tMax > 0 ? tRestante / float(tMax) : 0;
  // The clamp above makes this exact comparison with 0 dependable. Clearing iniciado keeps
  // Terminar to one call, though tRestante stays at 0 on later frames.
  if (tRestante == 0 && iniciado) {
    iniciado = false;
    Terminar();
  }
}

void Ctrl_JuegoDisparos::EmpezarDisparoArrastrar() {
  if (!Input::GetMouseButtonDown()) return;
  pulsado = true;
  vPosAnt = glm::vec3(Input::mousePosition(), 0);
}

void Ctrl_JuegoDisparos::Disparar() {
  if (!iniciado) return;
  AudioManager::PlayEffect(audio_disparo);
  // Switching the effect off first lets it start over when it is still active from the shot
  // before.
  if (goPartDisparo) {
    goPartDisparo->SetActive(false);
    goPartDisparo->SetActive(true);
  }
  if (!pfDisparo || !camara) return;
  Transform& cam = camara->transform();
  GameObject* shot = Instantiate(pfDisparo.get(), cam.position(), cam.rotation());
  shot->SetActive(true);
  if (auto* rb = shot->GetComponent<Rigidbody>()) rb->AddForce(cam.forward() * 4000.0f, ForceMode::Force);
}

// The clone shares the template's parent, so the rail limits apply to it in the same local units,
// and it keeps the template's y and z. From the default speed, targets run at 3, 3.3, 3.6 and so
// on.
void Ctrl_JuegoDisparos::CrearDiana() {
  if (lPFDiana.empty()) return;
  Ctrl_DianaDisparos* targetTemplate = Random::Pick(lPFDiana).get();
  if (!targetTemplate) return;
  GameObject* tpl = targetTemplate->gameObject();
  GameObject* go = Instantiate(tpl, tpl->parent());
  glm::vec3 p = tpl->transform().localPosition();
  p.x = Random::Range(posXMin, posXMax);
  go->transform().SetLocalPosition(p);
  auto* diana = go->GetComponent<Ctrl_DianaDisparos>();
  diana->fDir = Random::Range(0, 100) <= 50 ? 1.0f : -1.0f;
  diana->velX = velDianasAct;
  velDianasAct += 0.3f;
  go->SetActive(true);
}

void Ctrl_JuegoDisparos::AddPuntos(int puntosAdd, GameObject* goDiana) {
  iPuntos += puntosAdd;
  if (txtPuntos) txtPuntos->SetText(std::to_string(iPuntos));
  CrearDiana();
  AudioManager::PlayEffect(audio_impacto);
  // Time won is cut off at tMax: with 18.5 of 20 seconds left, a 5 ring gives 20, not 21.5. Rings
  // of other values add no time.
  if (puntosAdd == 3) tRestante = std::min(tRestante + 1, float(tMax));
  else if (puntosAdd == 5) tRestante = std::min(tRestante + 3, float(tMax));
  if (pfPuntosTiro && goDiana)
    ShowScorePopup(pfPuntosTiro.get(), goDiana->transform().position(), rtHud.get(), puntosAdd);
}

int Ctrl_JuegoDisparos::ObtPuntos() { return iPuntos; }

int Ctrl_JuegoDisparos::ObtTickets() { return TicketLadder(iPuntos, 3, 1); }

