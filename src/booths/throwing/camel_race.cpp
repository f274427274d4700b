/*
 * Runs a race in which a thrown ball and random draws move camels along a track. A ball entering a
 * hole passes from its trigger through the booth to the first camel in the list, which gets a new
 * target; computer camels set theirs from a timed routine. Update walks a camel to its target, and
 * the player's arrival calls back to the booth, which fixes the place and ends the game. Camels
 * and ball reach the booth through the shared Instance.
 */
#include "booths/throwing/camel_race.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.h"
#include "booths/kit/booth_helpers.h"
#include "frame/score_popup.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/rect_transform.h"

using namespace jp;

namespace {
// The reference screen the tracks are laid out for: 1125 x 2436 pixels.
constexpr float kReferenceAspect = 0.46182266f;
}  // namespace

// --------------------------------------------------------------------------------------------- camel

void Ctrl_Camello::Reflect(Reflector& r) {
  r.Field("posIni", posIni);
  r.Field("posFin", posFin);
  r.Field("puntosAct", puntosAct);
  r.Field("velMov", velMov);
  r.Field("cpu", cpu);
  r.Field("vPosObj", vPosObj);
  r.Field("enMeta", enMeta);
}

void Ctrl_Camello::Start() {
  vPosObj = transform().localPosition();
  AudioManager* am = AudioManager::Instance.get();
  Ctrl_JuegoCamellos* booth = Ctrl_JuegoCamellos::Instance.get();
  if (am && booth && booth->audio_loopMovCamello) {
    asLoopMover = am->PlayManualSound(booth->audio_loopMovCamello, nullptr, 1);
    if (asLoopMover) {
      asLoopMover->loop = true;
      asLoopMover->Pause();
    }
  }
  if (cpu) StartRoutine(LoopCPU());
}

void Ctrl_Camello::Update() {
  Ctrl_JuegoCamellos* booth = Ctrl_JuegoCamellos::Instance.get();
  bool ending = booth && booth->terminando;
  // Read before this frame's step, so an arrival is noticed one frame after the step that reaches
  // the target.
  glm::vec3 p = transform().localPosition();
  auto* anim = GetComponent<Animator>();
  if (glm::distance(p, vPosObj) > 0 && !ending) {
    if (anim) anim->SetFloat("velocidad", 2);
    if (asLoopMover && !asLoopMover->isPlaying()) asLoopMover->Play();
  } else {
    if (anim) anim->SetFloat("velocidad", 0);
    if (asLoopMover && asLoopMover->isPlaying()) asLoopMover->Pause();
    // Exact float comparison works because AddPuntos caps with std::min, which yields puntosObj
    // itself at the top.
    if (puntosAct == puntosObj && !enMeta) {
      enMeta = true;
      if (!cpu && booth) booth->LlegadaMeta();
    }
  }
  glm::vec3 to = vPosObj - p;
  float step = Time::deltaTime() * velMov, left = glm::length(to);
  // A step that would overshoot lands on vPosObj exactly, which the distance test above needs in
  // order to read 0. At 0.15 units/s and a 0.02 s frame the step is 0.003.
  transform().SetLocalPosition(left <= step || left == 0 ? vPosObj : p + to / left * step);
}

void Ctrl_Camello::AddPuntos(float puntos) {
  puntosAct = std::min(puntosAct + puntos, puntosObj);
  glm::vec3 p = transform().localPosition();
  // Linear from posIni to posFin: on a track from -2 to 2, 30 points give x = 0, and 58 + 5 is
  // capped to 60 and gives 2.
  vPosObj = glm::vec3(posIni + puntosAct / puntosObj * (posFin - posIni), p.y, p.z);
}

// Of the 100 values of r, 5 pay 8, 10 pay 5, 25 pay 2, 24 pay 1 and 36 pay nothing: 1.64 points on
// average. The first match wins, so the thresholds must stay in falling order.
float Ctrl_Camello::ComputerPoints(int r) {
  if (r >= 95) return 8;
  if (r >= 85) return 5;
  if (r >= 60) return 2;
  if (r >= 36) return 1;
  return 0;
}

Routine Ctrl_Camello::LoopCPU() {
  co_await WaitForSeconds{1.0f};
  while (puntosAct < 100) {
    co_await WaitForSeconds{Random::Range(0.8f, 2.6f)};
    if (float p = ComputerPoints(Random::Range(0, 100)); p > 0) AddPuntos(p);
  }
}

// ---------------------------------------------------------------------------------------------- hole

void Ctrl_AgujeroCamellos::Reflect(Reflector& r) {
  r.Field("puntos", puntos);
  r.Field("goPart", goPart);
}

// ---------------------------------------------------------------------------------------------- ball

Ctrl_PelotaCamellos::Ctrl_PelotaCamellos() : DragThrowable(Handling{1, true}) {}

void Ctrl_PelotaCamellos::Reflect(Reflector& r) {
  DragThrowable::Reflect(r);
  r.Field("waitSign", waitSign);
}

void Ctrl_PelotaCamellos::Update() {
  DragThrowable::Update();
  if (!waitSign) return;
  Ctrl_JuegoCamellos* booth = Ctrl_JuegoCamellos::Instance.get();
  // A drag can carry the ball out of the pick-up zone, which clears cogible, so dragging() is
  // tested too.
  bool wait = !cogible && !dragging() && booth && !booth->terminando;
  if (waitSign->activeSelf() != wait) waitSign->SetActive(wait);
}

void Ctrl_PelotaCamellos::Tirar() {
  if (dragging()) Thrown(EndDrag());
}

void Ctrl_PelotaCamellos::Thrown(glm::vec2 v) {
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->useGravity = true;
    // The z factor works out at 300: a throw vector of (0.5, 1.5) pushes with (50, 0, 450).
    rb->AddForce({100 * v.x, 0, v.y * 0.6f * 5 * 100}, ForceMode::Force);
  }
}

void Ctrl_PelotaCamellos::OnTriggerEnter(Collider* other) {
  if (TagOf(other, "agujero_camellos")) {
    Encestar(other->gameObject()->GetComponent<Ctrl_AgujeroCamellos>());
  } else if (TagOf(other, "detector_cogible")) {
    cogible = true;
  }
}

void Ctrl_PelotaCamellos::OnTriggerExit(Collider* other) {
  if (TagOf(other, "detector_cogible")) cogible = false;
}

void Ctrl_PelotaCamellos::Encestar(Ctrl_AgujeroCamellos* agujero) {
  if (!agujero) {
    Debug::LogWarning("Ctrl_PelotaCamellos: a hole without its Ctrl_AgujeroCamellos");
    return;
  }
  if (Ctrl_JuegoCamellos* booth = Ctrl_JuegoCamellos::Instance.get()) booth->PuntosJugador(agujero);
  StartRoutine(EsperarRecolocar());
  if (GameObject* part = agujero->goPart.get()) {
    // Switching off first makes the next call a real change even if the effect is still active
    // from an earlier score.
    part->SetActive(false);
    part->SetActive(true);
  }
}

Routine Ctrl_PelotaCamellos::EsperarRecolocar() {
  co_await WaitForSeconds{3.5f};
  // Looked up after the wait, since the booth may have gone or the game ended in those 3.5 s; the
  // ball then stays where it is.
  Ctrl_JuegoCamellos* booth = Ctrl_JuegoCamellos::Instance.get();
  if (!booth || booth->terminando) co_return;
  if (booth->goPosTuberia) transform().SetPosition(booth->goPosTuberia->transform().position());
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->SetAngularVelocity(glm::vec3(0.0f));
    rb->SetVelocity({0, 0, 50});
  }
  gameObject()->SetActive(true);
  if (auto* mr = GetComponent<MeshRenderer>()) mr->SetEnabled(true);
  if (GameObject* part = booth->goPartBola.get()) {
    part->SetActive(false);
    part->SetActive(true);
  }
}

// --------------------------------------------------------------------------------------------- booth

Ref<Ctrl_JuegoCamellos> Ctrl_JuegoCamellos::Instance;

void Ctrl_JuegoCamellos::Reflect(Reflector& r) {
  Juego::Reflect(r);
  r.Field("lCamellos", lCamellos);
  r.Field("goPosTuberia", goPosTuberia);
  r.Field("goPartBola", goPartBola);
  r.Field("pfPuntosTiro", pfPuntosTiro);
  r.Field("rtHud", rtHud);
  r.Field("goMeta", goMeta);
  r.Field("audio_loopMovCamello", audio_loopMovCamello);
}

void Ctrl_JuegoCamellos::Start() {
  Instance = this;
  RecolocarInicioFin();
  IniciarJuego();
}

void Ctrl_JuegoCamellos::OnDestroy() {
  // Leaves Instance alone if another booth has already taken it over.
  if (Instance.get() == this) Instance = nullptr;
}

void Ctrl_JuegoCamellos::Update() { Physics::SetGravity({0, gravedad, 1.5f}); }

float Ctrl_JuegoCamellos::ScreenFactor(float width, float height) {
  // On 1080 x 1920 the aspect is 0.5625, which gives about 0.974.
  return width / height / kReferenceAspect * 0.8f;
}

// Scales the stored values in place, so it must run once per scene: a second call would shrink or
// stretch the track again.
void Ctrl_JuegoCamellos::RecolocarInicioFin() {
  float b = ScreenFactor(float(Screen::width()), float(Screen::height()));
  if (goMeta) {
    glm::vec3 p = goMeta->transform().localPosition();
    goMeta->transform().SetLocalPosition({p.x * b, p.y, p.z});
  }
  for (auto& ref : lCamellos) {
    Ctrl_Camello* c = ref.get();
    if (!c) continue;
    glm::vec3 p = c->transform().localPosition();
    c->transform().SetLocalPosition({b * c->posIni, p.y, p.z});
    // The target moves with the camel, otherwise it would set off walking at the start. posIni is
    // overwritten only after its use above, so the factor is applied once.
    c->vPosObj = c->transform().localPosition();
    c->posIni = b * c->posIni;
    // The finish takes a further 0.8: with b = 0.8, a posFin of 5 becomes 3.2.
    c->posFin = b * c->posFin * 0.8f;
    c->velMov = b * c->velMov;
  }
}

void Ctrl_JuegoCamellos::PuntosJugador(Ctrl_AgujeroCamellos* agujero) {
  if (!agujero) return;
  if (!lCamellos.empty() && lCamellos[0]) lCamellos[0]->AddPuntos(agujero->puntos);
  if (!pfPuntosTiro) return;
  // The pop-up shows whole points while the camel gets the fraction too: 2.5 moves it by 2.5 and
  // shows 2.
  ShowScorePopup(pfPuntosTiro->GetComponent<Ctrl_PuntosGanados>(), agujero->transform().position(), rtHud.get(),
                 int(std::trunc(agujero->puntos)));
}

void Ctrl_JuegoCamellos::LlegadaMeta() {
  int ahead = 0;
  for (auto& ref : lCamellos)
    if (Ctrl_Camello* c = ref.get(); c && c->cpu && c->enMeta) ++ahead;
  // Two computer camels already in make the player third. The place must be set before Terminar(),
  // as the score and the tickets are read from it.
  puestoLlegada = 1 + ahead;
  for (auto& ref : lCamellos)
    if (Ctrl_Camello* c = ref.get(); c && c->footsteps()) c->footsteps()->Stop();
  Debug::Log("Puesto Llegada -> " + std::to_string(puestoLlegada));
  Terminar();
}

int Ctrl_JuegoCamellos::ObtPuntos() { return puestoLlegada; }

int Ctrl_JuegoCamellos::ObtTickets() {
  switch (puestoLlegada) {
    case 1: return 30;
    case 2: return 20;
    case 3: return 15;
    case 4: return 10;
    case 5: return 5;
    // Also taken by -1, the value before the player's camel has arrived.
    default: return 2;
  }
}
