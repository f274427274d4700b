/*
 * Runs the penalty booth around one waiting ball that is never kicked itself: each kick throws a
 * clone of it and hides it for a second. Presses reach the ball directly or through the booth's
 * TakePress, and both ways end in DispararBola. The clones and bonus targets report hits through
 * the static Instance, which adds points and clock time and makes the keeper harder to beat. When
 * the clock runs out, kicks stop at once, but Terminar waits until no clone can still score.
 */
#include "booths/aiming/penalty.h"

#include <algorithm>
#include <string>

#include "audio/audio_manager.h"
#include "booths/kit/booth_helpers.h"
#include "frame/accessibility.h"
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
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
// The kick: 2500 along the view, 1200 per inch of drag across and up.
constexpr DragBallLaw kKick{2500.0f, 1200.0f};
}  // namespace

// -------------------------------------------------------------------------------------------- keeper

void Ctrl_Portero::Reflect(Reflector& r) {
  r.Field("dir", dir);
  r.Field("velMov", velMov);
  r.Field("posXMin", posXMin);
  r.Field("posXMax", posXMax);
  r.Field("mover", mover);
  r.Field("tCambiosLocos", tCambiosLocos);
}

// Speed and turn interval are scaled in opposite directions, so a slowed keeper covers about the
// same distance between turns: at a factor of 2/3, speed 3 becomes 2 and 1 s becomes 1.5 s. This
// must come before the routine starts, since its first wait reads tCambiosLocos.
void Ctrl_Portero::Start() {
  const float k = Accessibility::MotionFactor();
  velMov *= k;
  tCambiosLocos /= k;
  StartRoutine(LoopCambiaDirRandom());
}

void Ctrl_Portero::Update() {
  glm::vec3 p = transform().localPosition();
  if (mover) {
    p.x += Time::deltaTime() * velMov * float(dir);
    transform().SetLocalPosition(p);
  }
  // Checking dir as well lets a keeper beyond the limit walk back without flipping every frame. A
  // random turn that sends him outwards there is reversed by the next Update.
  if (p.x < posXMin && dir < 0) dir = 1;
  else if (p.x > posXMax && dir > 0) dir = -1;
}

// The interval is read afresh for each wait, so a cut by SubirDificultad takes effect from the
// next turn, not during the current wait.
Routine Ctrl_Portero::LoopCambiaDirRandom() {
  for (;;) {
    co_await WaitForSeconds{Random::Range(0.7f * tCambiosLocos, 1.4f * tCambiosLocos)};
    dir = -dir;
  }
}

// ---------------------------------------------------------------------------------------------- ball

void Ctrl_BolaPortero::Reflect(Reflector& r) { r.Field("partGol", partGol); }

void Ctrl_BolaPortero::OnMouseDown() {
  Ctrl_JuegoPortero* booth = Ctrl_JuegoPortero::Instance.get();
  // A kicked ball is removed a few seconds after the kick, often while a finger that began on it is still
  // down: the waiting ball holds such a drag instead.
  if (booth && booth->pfBola.get() != gameObject()) {
    booth->TakePress(glm::vec3(Input::mousePosition(), 0));
    return;
  }
  DragBall::OnMouseDown();
}

void Ctrl_BolaPortero::Thrown(glm::vec3 vPosDif) {
  if (Ctrl_JuegoPortero* booth = Ctrl_JuegoPortero::Instance.get()) booth->DispararBola(vPosDif);
}

// The gol flag lets a ball score once only. The gap must be crossed before the goal mouth to count
// double, because nothing is handled after the goal.
void Ctrl_BolaPortero::OnTriggerEnter(Collider* other) {
  if (gol) return;
  if (TagOf(other, "porteria")) {
    gol = true;
    // The scored ball is hidden and frozen at once, but its object stays for 1.5 s so the goal
    // effect has time to show.
    if (auto* c = GetComponent<SphereCollider>()) c->SetEnabled(false);
    if (auto* mr = GetComponent<MeshRenderer>()) mr->SetEnabled(false);
    if (auto* rb = GetComponent<Rigidbody>()) rb->isKinematic = true;
    if (Ctrl_JuegoPortero* booth = Ctrl_JuegoPortero::Instance.get()) booth->AddGol(gameObject(), doble);
    if (partGol) partGol->SetActive(true);
    Destroy(gameObject(), 1.5f);
  } else if (TagOf(other, "cano")) {
    // Pays nothing yet; it only raises what a later goal by this ball is worth.
    doble = true;
    Debug::Log("Caño!");
  }
}

// ------------------------------------------------------------------------------------------ spot

void PenaltySpot::OnMouseDown() {
  if (Ctrl_JuegoPortero* booth = Ctrl_JuegoPortero::Instance.get())
    booth->TakePress(glm::vec3(Input::mousePosition(), 0));
}

// ------------------------------------------------------------------------------------- bonus target

void Ctrl_PuntosExtra::OnTriggerEnter(Collider* other) {
  if (!TagOf(other, "pelota")) return;
  Debug::Log("PUntos extra!");
  // Going inactive first takes the target out of play until SacarPuntosExtra picks it again. Its
  // object still gives the pop-up its position.
  gameObject()->SetActive(false);
  if (Ctrl_JuegoPortero* booth = Ctrl_JuegoPortero::Instance.get()) booth->AddPuntosExtra(gameObject(), 5);
}

// --------------------------------------------------------------------------------------------- booth

Ref<Ctrl_JuegoPortero> Ctrl_JuegoPortero::Instance;

void Ctrl_JuegoPortero::Reflect(Reflector& r) {
  Juego::Reflect(r);
  r.Field("pfBola", pfBola);
  r.Field("txtPuntos", txtPuntos);
  r.Field("portero", portero);
  r.Field("tAct", tAct);
  r.Field("tTotal", tTotal);
  r.Field("imgTiempo", imgTiempo);
  r.Field("pfPuntosTiro", pfPuntosTiro);
  r.Field("rtHud", rtHud);
  r.Field("lGOPuntosExtra", lGOPuntosExtra);
  r.Field("audio_gol", audio_gol);
  r.Field("audio_disparo", audio_disparo);
  r.Field("lMaterialesPortero", lMaterialesPortero);
  r.Field("mrPortero", mrPortero);
  r.Field("returningBall", returningBall);
}

void Ctrl_JuegoPortero::Start() {
  // Scaled before tAct copies it, so the clock starts full and the cap on refills grows with it.
  tTotal *= Accessibility::ClockFactor();
  tAct = tTotal;
  Instance = this;
  IniciarJuego();
}

void Ctrl_JuegoPortero::OnDestroy() {
  // Cleared only if it still points here, so a booth that has started in the meantime keeps its
  // place.
  if (Instance.get() == this) Instance = nullptr;
}

// Remembers the press and tries it at once, so a ball already on the spot takes it in this call. A
// newer press replaces one still waiting.
void Ctrl_JuegoPortero::TakePress(glm::vec3 from) {
  pressWaiting_ = true;
  pressFrom_ = from;
  HandOverPress();
}

// Called on the press, in each Update and when the ball returns. The frame of the release still
// counts as held, so a drag ending just then becomes a kick.
void Ctrl_JuegoPortero::HandOverPress() {
  if (!pressWaiting_) return;
  if (!Input::GetMouseButton() && !Input::GetMouseButtonUp()) {
    pressWaiting_ = false;  // let go before the ball was back: no kick
    return;
  }
  // The press stays pending here and is tried again later.
  if (!pfBola || !pfBola->activeInHierarchy()) return;
  pressWaiting_ = false;
  // Lifted in the very frame the ball came back: the ball's own check of this frame has passed already.
  if (Input::GetMouseButtonUp()) DispararBola(glm::vec3(Input::mousePosition(), 0) - pressFrom_);
  else if (auto* ball = pfBola->GetComponent<Ctrl_BolaPortero>()) ball->BeginDrag(pressFrom_);
}

void Ctrl_JuegoPortero::Update() {
  // Comes before the clock, so a kick handed over in the last running frame is still accepted.
  HandOverPress();
  // A scene without a clock length would divide by zero; its bar simply reads empty.
  if (imgTiempo) imgTiempo->fillAmount = tTotal > 0 ? tAct / tTotal : 0;
  tAct = std::max(tAct - Time::deltaTime(), 0.0f);
  if (tAct <= 0 && iniciado) {
    // Never set back, so a late goal that adds time to tAct cannot restart the game or end it
    // twice.
    iniciado = false;
    waitingForBalls_ = true;
  }
  // A ball in flight at the end may still score, and what the sign shows is what the end-of-game screen
  // pays: the end waits for it (a kicked ball lives 3 s at most).
  if (waitingForBalls_ && !BallInFlight()) {
    waitingForBalls_ = false;
    Terminar();
  }
}

// Destroyed balls read as null and are skipped. A ball that missed counts as in flight until it is
// destroyed.
bool Ctrl_JuegoPortero::BallInFlight() const {
  for (const Ref<GameObject>& b : kickedBalls_) {
    GameObject* o = b.get();
    if (!o) continue;
    auto* ball = o->GetComponent<Ctrl_BolaPortero>();
    if (ball && !ball->Scored()) return true;
  }
  return false;
}

void Ctrl_JuegoPortero::DispararBola(glm::vec3 vPosDif) {
  // activeSelf blocks a second kick during the second in which the waiting ball is hidden.
  if (!iniciado || !pfBola || !pfBola->activeSelf()) return;
  AudioManager::PlayEffect(audio_disparo);
  glm::vec3 forward = Camera::main() ? Camera::main()->transform().forward() : glm::vec3(0, 0, 1);
  GameObject* bola = ThrowClone(*pfBola, forward, vPosDif, kKick, "Ctrl_JuegoPortero");
  // The kick's spin, by the side the drag went.
  if (auto* rb = bola->GetComponent<Rigidbody>())
    rb->AddTorque(vPosDif.x > 0 ? glm::vec3(0, -450, 200) : glm::vec3(0, 450, 200), ForceMode::Force);
  pfBola->SetActive(false);
  if (returningBall) returningBall->SetActive(true);
  StartRoutine(PostDisparar());
  Destroy(bola, 3);
  // Drops the references to destroyed balls, so the list stays at the last few kicks however long
  // the game lasts.
  std::erase_if(kickedBalls_, [](const Ref<GameObject>& b) { return !b; });
  kickedBalls_.push_back(Ref<GameObject>(bola));
}

Routine Ctrl_JuegoPortero::PostDisparar() {
  co_await WaitForSeconds{1.0f};
  if (returningBall) returningBall->SetActive(false);
  if (pfBola) pfBola->SetActive(true);
  // Tried right away rather than in the next Update, so a finger held through the return gets the
  // ball in the same frame.
  HandOverPress();
}

// contGoles counts goals and sets the pace of difficulty; numGoles counts points. If the third
// goal is a double with 10 s left, it pays 2 points and the clock goes to 11.5 s, then to 12.5 s
// through SacarPuntosExtra, as far as tTotal allows.
void Ctrl_JuegoPortero::AddGol(GameObject* goBalon, bool doble) {
  AudioManager::PlayEffect(audio_gol);
  tAct = std::min(tTotal, tAct + (doble ? 1.5f : 0.7f));
  numGoles += doble ? 2 : 1;
  contGoles += 1;
  if (txtPuntos) txtPuntos->SetText(std::to_string(numGoles));
  if (contGoles % 3 == 0) SubirDificultad();
  ShowPoints(goBalon, doble ? 2 : 1);
  // Each look follows the one before, at most one step per goal. Bonus points count towards the
  // limits, but the change waits for the next goal.
  if (numGoles >= 30 && matPortero == 0) CambiarMatPortero(1);
  else if (numGoles >= 60 && matPortero == 1) CambiarMatPortero(2);
}

void Ctrl_JuegoPortero::AddPuntosExtra(GameObject* goBalon, int iPuntos) {
  numGoles += iPuntos;
  if (txtPuntos) txtPuntos->SetText(std::to_string(numGoles));
  ShowPoints(goBalon, iPuntos);
}

void Ctrl_JuegoPortero::ShowPoints(GameObject* go, int puntos) {
  // Without a template the points still count; only the pop-up is left out.
  if (!pfPuntosTiro || !go) return;
  ShowScorePopup(pfPuntosTiro->GetComponent<Ctrl_PuntosGanados>(), go->transform().position(), rtHud.get(),
                 puntos);
}

// The steps add up: after nine goals the turn interval is 0.9 * 0.9 * 0.9 = 0.729 of its start and
// the speed is 3 higher.
void Ctrl_JuegoPortero::SubirDificultad() {
  if (Ctrl_Portero* p = portero.get()) {
    p->tCambiosLocos *= 0.9f;
    p->velMov += 1;
  }
  SacarPuntosExtra();
}

void Ctrl_JuegoPortero::SacarPuntosExtra() {
  // The extra second is given even when there are no targets. The pick may fall on a target that
  // is already up, which then simply stays up.
  tAct = std::min(tTotal, tAct + 1);
  if (lGOPuntosExtra.empty()) return;
  SetActiveIfAlive(Random::Pick(lGOPuntosExtra), true);
}

void Ctrl_JuegoPortero::CambiarMatPortero(int iMat) {
  // Recorded before the range check, so a missing look is warned about once and not again at every
  // goal.
  matPortero = iMat;
  if (iMat < 0 || iMat >= int(lMaterialesPortero.size())) {
    Debug::LogWarning("Ctrl_JuegoPortero: no keeper look " + std::to_string(iMat));
    return;
  }
  if (mrPortero) mrPortero->material = lMaterialesPortero[size_t(iMat)];
}

// Returns points, not goals: a double counts 2 and a bonus target 5.
int Ctrl_JuegoPortero::ObtPuntos() { return numGoles; }

int Ctrl_JuegoPortero::ObtTickets() { return TicketLadder(numGoles, 3, 1); }
