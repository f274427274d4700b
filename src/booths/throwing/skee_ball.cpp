/*
 * Throws clones of one ball in hand and scores each by the trigger it enters. A swipe and the
 * power sweep both end in Launch, which clones the ball, moves it from the count left to the count
 * rolling, and starts the pause before the next throw. The clone then calls back through the
 * static Instance: AddPuntos when it meets a pocket, and BolaResuelta once when it goes. The game
 * ends only with both counts at zero, so a last ball still rolling can win five more.
 */
#include "booths/throwing/skee_ball.h"

#include <algorithm>
#include <string>

#include "audio/audio_manager.h"
#include "booths/kit/power_gauge.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/widgets.h"

using namespace jp;

// ---------------------------------------------------------------------------------------------- hole

void Ctrl_DetectorSkeeBall::Reflect(Reflector& r) {
  r.Field("iPuntos", iPuntos);
  r.Field("goPartPuntos", goPartPuntos);
  r.Field("goPartEspecial", goPartEspecial);
  r.Field("especial", especial);
  r.Field("mrObjeto", mrObjeto);
}

void Ctrl_DetectorSkeeBall::SetEspecial(bool activar) {
  // The effect and the flag change even without a booth; only the material needs Instance, so
  // scoring never depends on the look.
  SetActiveIfAlive(goPartEspecial, activar);
  if (mrObjeto)
    if (Ctrl_JuegoSkeeBall* booth = Ctrl_JuegoSkeeBall::Instance.get())
      mrObjeto->material = activar ? booth->matActivado : booth->matDesactivado;
  especial = activar;
}

void Ctrl_DetectorSkeeBall::Encestar() {
  if (!goPartPuntos) return;
  // Activating an object that is already active changes nothing, so it goes off first; otherwise a
  // second score would not replay the effect.
  goPartPuntos->SetActive(false);
  goPartPuntos->SetActive(true);
}

// ---------------------------------------------------------------------------------------------- ball

void Ctrl_PelotaSkeeBall::Tirada() {
  thrown_ = true;
  // A rolling ball is not the ball in hand: grabbing it would throw a ball the player does not have.
  cogible = false;
  // Backstop for a ball that comes to rest without scoring or falling: unresolved, it would keep
  // numBolasActivas above zero and the game could not end.
  StartRoutine(EsperarTiempoDestruir());
}

void Ctrl_PelotaSkeeBall::Update() {
  // thrown_ keeps this test off the ball in hand, whose destruction would leave Launch nothing to
  // clone.
  if (thrown_ && !reported_ && transform().localPosition().y < kFallOutDepth) {
    Resolver();
    return;
  }
  RestingThrowable::Update();
}

void Ctrl_PelotaSkeeBall::OnMouseDown() {
  if (!thrown_) {
    RestingThrowable::OnMouseDown();
    return;
  }
  Ctrl_JuegoSkeeBall* booth = Ctrl_JuegoSkeeBall::Instance.get();
  Camera* cam = Camera::main();
  // Between throws the ball in hand is hidden, and a press on a rolling ball then does nothing.
  if (!booth || !cam || !booth->pfBola || !booth->pfBola->activeInHierarchy()) return;
  auto* hand = booth->pfBola->GetComponent<Ctrl_PelotaSkeeBall>();
  auto* sphere = booth->pfBola->GetComponent<SphereCollider>();
  // The test against this prevents endless recursion, as the call at the end would come straight
  // back here.
  if (!hand || !sphere || hand == this) return;
  // Does the press ray pass through the ball in hand behind this one?
  Ray ray = cam->ScreenPointToRay(Input::pressPosition());
  glm::vec3 centre = hand->transform().position();
  glm::vec3 scale = hand->transform().lossyScale();
  // The largest axis counts: radius 0.5 under scale (2, 1, 1) gives 1.
  float radius = sphere->radius * std::max({scale.x, scale.y, scale.z});
  glm::vec3 toCentre = centre - ray.origin;
  // Length of the ray up to the point nearest the centre. With toCentre (0.3, 0, 10) and a ray
  // along z it is 10, which leaves an offset of 0.3: a hit for radius 0.5. Zero or less means the
  // ball lies behind the ray's origin.
  float along = glm::dot(toCentre, glm::normalize(ray.direction));
  if (along > 0 && glm::length(toCentre - glm::normalize(ray.direction) * along) <= radius) hand->OnMouseDown();
}

void Ctrl_PelotaSkeeBall::Thrown(glm::vec2 v) {
  if (Ctrl_JuegoSkeeBall* booth = Ctrl_JuegoSkeeBall::Instance.get()) booth->TirarArrastrando(v);
}

void Ctrl_PelotaSkeeBall::OnCollisionEnter(const Collision&) {
  if (Ctrl_JuegoSkeeBall* booth = Ctrl_JuegoSkeeBall::Instance.get()) AudioManager::PlayEffect(booth->audio_impacto);
}

void Ctrl_PelotaSkeeBall::OnTriggerEnter(Collider* other) {
  if (!other || !other->gameObject()->CompareTag("detector_skeeball")) return;
  // A ball that bobs across the edge of a pocket's trigger must not score again.
  if (scored_ || reported_) return;
  auto* detector = other->gameObject()->GetComponent<Ctrl_DetectorSkeeBall>();
  Ctrl_JuegoSkeeBall* booth = Ctrl_JuegoSkeeBall::Instance.get();
  if (!detector || !booth) return;
  // Set only after both lookups succeed, so a contact that cannot be scored does not use up the
  // ball's one score.
  scored_ = true;
  booth->AddPuntos(detector);
  // For these 3 s the ball still counts as rolling, so the end of the game waits for it.
  StartRoutine(EsperarDestruirBola());
}

Routine Ctrl_PelotaSkeeBall::EsperarDestruirBola() {
  co_await WaitForSeconds{3.0f};
  Resolver();
}

Routine Ctrl_PelotaSkeeBall::EsperarTiempoDestruir() {
  co_await WaitForSeconds{25.0f};
  Resolver();
}

// Reached from the fall-out test, the 3 s wait after a score and the 25 s limit, whichever comes
// first. reported_ stops a second report, which would lower numBolasActivas for a ball already
// counted out.
void Ctrl_PelotaSkeeBall::Resolver() {
  if (reported_) return;
  reported_ = true;
  if (Ctrl_JuegoSkeeBall* booth = Ctrl_JuegoSkeeBall::Instance.get()) booth->BolaResuelta();
  Destroy(gameObject());
}

// --------------------------------------------------------------------------------------------- booth

Ref<Ctrl_JuegoSkeeBall> Ctrl_JuegoSkeeBall::Instance;

void Ctrl_JuegoSkeeBall::Reflect(Reflector& r) {
  Juego::Reflect(r);
  r.Field("pfBola", pfBola);
  sweep.Reflect(r);
  r.Field("listoDisparar", listoDisparar);
  r.Field("indicadorFuerza", indicadorFuerza);
  r.Field("txtPuntos", txtPuntos);
  r.Field("iPuntos", iPuntos);
  r.Field("pfPuntosTiro", pfPuntosTiro);
  r.Field("rtHud", rtHud);
  r.Field("lImgTirosBolas", lImgTirosBolas);
  r.Field("numBolasActivas", numBolasActivas);
  r.Field("lDetectores", lDetectores);
  r.Field("audio_lanzarBola", audio_lanzarBola);
  r.Field("audio_impacto", audio_impacto);
  r.Field("matActivado", matActivado);
  r.Field("matDesactivado", matDesactivado);
  r.Handler("DispararDown", [this] { DispararDown(); });
  r.Handler("DispararUp", [this] { DispararUp(); });
}

void Ctrl_JuegoSkeeBall::Start() {
  if (txtPuntos) txtPuntos->SetText(std::to_string(iPuntos));
  // Must precede the draw of the special hole: SetEspecial takes its materials through Instance.
  Instance = this;
  ActualizarNumBolas();
  ActualizarAgujeroEspecialRandom();
  IniciarJuego();
}

void Ctrl_JuegoSkeeBall::OnDestroy() {
  // Another booth may have taken Instance by now, and its entry must stay.
  if (Instance.get() == this) Instance = nullptr;
}

void Ctrl_JuegoSkeeBall::Update() { sweep.Step(Time::deltaTime(), indicadorFuerza.get()); }

void Ctrl_JuegoSkeeBall::ShowBallInHand(bool visible) {
  SetActiveIfAlive(pfBola, visible);
}

void Ctrl_JuegoSkeeBall::ActualizarNumBolas() {
  for (size_t i = 0; i < lImgTirosBolas.size(); ++i)
    if (Image* img = lImgTirosBolas[i].get())
      img->color = int(i) + 1 > numBolasCont_ ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
  ShowBallInHand(numBolasCont_ > 0);
  listoDisparar = numBolasCont_ > 0;
}

void Ctrl_JuegoSkeeBall::ActualizarAgujeroEspecialRandom() {
  if (lDetectores.empty()) {
    Debug::LogWarning("Ctrl_JuegoSkeeBall: the scene gives no holes");
    return;
  }
  // The pool grows with each special hit up to the number of holes. Rounds 0 and 1 both give the
  // first hole; round 3 draws among indices 0 to 2.
  int k = std::min(int(lDetectores.size()), iRonda_);
  int i = k > 0 ? Random::Range(0, k) : 0;
  if (Ctrl_DetectorSkeeBall* d = lDetectores[size_t(i)].get()) d->SetEspecial(true);
}

void Ctrl_JuegoSkeeBall::PasarRonda() {
  iRonda_ += 1;
  numBolasCont_ = numBolasMax;
  ActualizarNumBolas();
  ActualizarAgujeroEspecialRandom();
}

void Ctrl_JuegoSkeeBall::Launch(const glm::vec3& force) {
  if (!pfBola) return;
  // The clone shares the parent of the ball in hand because the fall-out depth is compared with
  // local y.
  GameObject* ball = Instantiate(pfBola.get(), pfBola->parent());
  ball->transform().SetPosition(pfBola->transform().position());
  ball->SetActive(true);
  if (auto* rb = ball->GetComponent<Rigidbody>()) {
    rb->isKinematic = false;
    // The ball in hand has its gravity switched off by every grab, so a thrown ball always falls.
    rb->useGravity = true;
    rb->AddForce(force, ForceMode::Force);
  } else {
    Debug::LogWarning("Ctrl_JuegoSkeeBall: the ball in hand has no rigid body to throw");
  }
  // In hand the ball's sphere only takes the press; thrown, it is solid.
  if (auto* c = ball->GetComponent<SphereCollider>()) {
    c->isTrigger = false;
    c->SetEnabled(true);
  }
  if (auto* p = ball->GetComponent<Ctrl_PelotaSkeeBall>()) p->Tirada();
  // After the last throw, with no other ball rolling, the counts stand at 1 and 0, the state
  // BolaResuelta looks for.
  numBolasActivas += 1;
  numBolasCont_ -= 1;
  ActualizarNumBolas();
  // ActualizarNumBolas has just made the ball in hand ready and visible if any are left; both are
  // undone until the pause is over.
  listoDisparar = false;
  ShowBallInHand(false);
  StartRoutine(EsperarDespuesDisparo());
  AudioManager::PlayEffect(audio_lanzarBola);
}

void Ctrl_JuegoSkeeBall::TirarArrastrando(glm::vec2 vTiro) {
  sweep.pulsadoDisparar = false;
  // An upward swipe of 2 gives 1500 forward, 1 gives 1000 and 0 still gives 500. Sideways, each
  // inch adds 1000.
  Launch({vTiro.x * 1000, 0, (vTiro.y * 0.5f + 0.5f) * 1000});
}

void Ctrl_JuegoSkeeBall::DispararDown() {
  if (!sweep.Press(listoDisparar && numBolasCont_ > 0, indicadorFuerza.get())) return;
  sweep.pulsadoDisparar = false;
  Launch({0, 0, sweep.fuerzaAct});
}

Routine Ctrl_JuegoSkeeBall::EsperarDespuesDisparo() {
  co_await WaitForSeconds{1.5f};
  // Read after the wait, since a special hole hit meanwhile refills the count.
  if (numBolasCont_ <= 0) co_return;
  listoDisparar = true;
  if (pfBola)
    if (auto* p = pfBola->GetComponent<Ctrl_PelotaSkeeBall>()) p->Recolocar();
  ShowBallInHand(true);
}

void Ctrl_JuegoSkeeBall::AddPuntos(Ctrl_DetectorSkeeBall* detector) {
  if (!detector) return;
  int p = detector->iPuntos;
  if (detector->especial) {
    // The old mark must go before the new draw, which may pick this same hole: after the first
    // special hit it can only give the first one. Cleared afterwards, the new mark would be lost.
    detector->SetEspecial(false);
    iRonda_ += 1;
    // Filled up to five, not increased by five: with 2 left the player gains 3.
    numBolasCont_ = numBolasMax;
    ActualizarNumBolas();
    ActualizarAgujeroEspecialRandom();
    p *= 2;
    if (AudioManager* am = AudioManager::Instance.get()) AudioManager::PlayEffect(am->audioRonda);
  }
  iPuntos += p;
  if (txtPuntos) txtPuntos->SetText(std::to_string(iPuntos));
  detector->Encestar();
  Ctrl_PuntosGanados* popup =
      pfPuntosTiro ? ShowScorePopup(pfPuntosTiro->GetComponent<Ctrl_PuntosGanados>(),
                                    detector->transform().position(), rtHud.get(), p)
                   : nullptr;
  Debug::Log(popup && popup->gameObject()->activeSelf() ? "Sip" : "Nop");
}

void Ctrl_JuegoSkeeBall::BolaResuelta() {
  int before = numBolasActivas;
  numBolasActivas -= 1;
  // The old value 1 means this was the last ball rolling. With another still in play the game goes
  // on, as that one may yet refill the count.
  if (before == 1 && numBolasCont_ == 0 && !terminando) Terminar();
}

int Ctrl_JuegoSkeeBall::ObtTickets() { return TicketLadder(iPuntos, 50, 20); }
