/*
 * Runs rounds of dart throwing at a board of balloons. A drag or the power sweep clones the dart
 * in hand, pushes the clone and hides the original; a timed routine then brings it back or ends
 * the game. Burst balloons report here for points, and the last gold one starts a second routine
 * that clears the board's darts and sets up a harder round. The flag pasandoRonda keeps the two
 * routines from both acting on the same throw.
 */
#include "booths/throwing/darts.h"

#include <cmath>
#include <string>

#include "audio/audio_manager.h"
#include "booths/throwing/balloon.h"
#include "booths/throwing/dart.h"
#include "booths/kit/power_gauge.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderers.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr int kMaxGold = 8;  // gold balloons of a round never exceed this

bool Shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }
}  // namespace

Ref<Ctrl_JuegoDardos> Ctrl_JuegoDardos::Instance;

void Ctrl_JuegoDardos::Reflect(Reflector& r) {
  Juego::Reflect(r);
  r.Field("pfDardo", pfDardo);
  sweep.Reflect(r);
  r.Field("anguloDisparo", anguloDisparo);
  r.Field("indicadorFuerza", indicadorFuerza);
  r.Field("matOro", matOro);
  r.Field("lMatNormales", lMatNormales);
  r.Field("lGlobos", lGlobos);
  r.Field("numDardosMax", numDardosMax);
  r.Field("lImgTirosDardos", lImgTirosDardos);
  r.Field("txtPuntos", txtPuntos);
  r.Field("pfPuntosTiro", pfPuntosTiro);
  r.Field("rtHud", rtHud);
  r.Field("audio_explotaGlobo", audio_explotaGlobo);
  r.Field("multiplicadorFuerza", multiplicadorFuerza);
  r.Field("throwSound", throwSound);
  r.Handler("DispararDown", [this] { DispararDown(); });
  r.Handler("DispararUp", [this] { DispararUp(); });
  r.Handler("Disparar", [this] { Disparar(); });
}

void Ctrl_JuegoDardos::Start() {
  Instance = this;
  if (indicadorFuerza) indicadorFuerza->SetFuerza(0);
  IniciarRonda();
  IniciarJuego();
}

void Ctrl_JuegoDardos::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void Ctrl_JuegoDardos::Update() {
  sweep.Step(Time::deltaTime(), indicadorFuerza.get());
  // The gauge lives in the shared interface, which draws its panels before it: it steps aside while one
  // of them is open.
  if (indicadorFuerza) {
    bool covered = Shown(hudPausa) || Shown(hudTutorial) || Shown(hudFinalPartida);
    GameObject* g = indicadorFuerza->gameObject();
    // Equal values mean the gauge is in the wrong state: active while covered, or hidden while
    // clear.
    if (g->activeSelf() == covered) g->SetActive(!covered);
  }
}

void Ctrl_JuegoDardos::IniciarRonda() {
  lDardosRonda.clear();
  numDardosCont = numDardosMax;
  ActualizarNumDardos();
  for (auto& ref : lGlobos) {
    Ctrl_Globo* g = ref.get();
    if (!g) continue;
    g->ReiniciarGlobo();
    if (lMatNormales.empty()) continue;
    if (auto* mr = g->GetComponent<MeshRenderer>())
      mr->material = Random::Pick(lMatNormales);
  }
  if (lMatNormales.empty()) Debug::LogWarning("Ctrl_JuegoDardos: no ordinary balloon looks (lMatNormales)");
  // Gold comes last, because the loop above gives every balloon an ordinary look and would paint
  // over it.
  SetGlobosOro(std::min(numGlobosOroAct, kMaxGold));
}

bool Ctrl_JuegoDardos::EstaEnLista(const std::vector<int>& lIndOro, int iPosible) {
  for (int i : lIndOro)
    if (i == iPosible) return true;
  return false;
}

void Ctrl_JuegoDardos::SetGlobosOro(int numOro) {
  int n = int(lGlobos.size());
  if (numOro > n) {
    // Distinct balloons cannot outnumber the board; drawing on would never end.
    Debug::LogWarning("Ctrl_JuegoDardos: " + std::to_string(numOro) + " gold balloons asked of a board of " +
                      std::to_string(n));
    // With an empty board this makes numOro 0, so the loop below never draws from an empty range.
    numOro = n;
  }
  numGlobosOro = numOro;
  std::vector<int> lIndOro;
  for (int k = 0; k < numOro; ++k) {
    int i = Random::Range(0, n);
    while (EstaEnLista(lIndOro, i)) i = Random::Range(0, n);
    lIndOro.push_back(i);
  }
  for (int i : lIndOro) {
    Ctrl_Globo* g = lGlobos[size_t(i)].get();
    if (!g) continue;
    g->deOro = true;
    if (auto* mr = g->GetComponent<MeshRenderer>()) mr->material = matOro;
  }
}

void Ctrl_JuegoDardos::ActualizarNumDardos() {
  // With 2 darts left and 3 icons, the first two are white and the third black.
  for (size_t i = 0; i < lImgTirosDardos.size(); ++i)
    if (Image* img = lImgTirosDardos[i].get())
      img->color = int(i) + 1 > numDardosCont ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
}

// Needs a non-null pfDardo, which both callers check. The clone shares the parent and position, so
// posXRelativo() gives the same reading for it as for the dart in hand. Counting and hiding are
// left to AfterThrow.
GameObject* Ctrl_JuegoDardos::ReleaseClone() {
  GameObject* dart = Instantiate(pfDardo.get(), pfDardo->parent());
  dart->transform().SetPosition(pfDardo->transform().position());
  if (auto* rb = dart->GetComponent<Rigidbody>()) rb->isKinematic = false;
  // A dart once thrown is never in hand again: a press on it in flight or on the board takes nothing.
  if (auto* d = dart->GetComponent<Ctrl_Dardo>()) d->cogible = false;
  return dart;
}

void Ctrl_JuegoDardos::AfterThrow(GameObject* dart) {
  AudioManager::PlayEffect(throwSound);
  lDardosRonda.push_back(dart);
  numDardosCont -= 1;
  ActualizarNumDardos();
  // Blocks the sweep until RearmDart; hiding the dart in hand does the same for the drag.
  listoDisparar = false;
  pfDardo->SetActive(false);
  StartRoutine(EsperarDespuesDisparo());
}

void Ctrl_JuegoDardos::TirarArrastrando(glm::vec2 vFuerza) {
  sweep.pulsadoDisparar = false;
  if (!pfDardo) return;
  GameObject* dart = ReleaseClone();
  auto* rb = dart->GetComponent<Rigidbody>();
  if (rb) rb->useGravity = true;
  if (auto* box = dart->GetComponent<BoxCollider>()) box->SetEnabled(false);
  float r = 0;
  if (auto* d = dart->GetComponent<Ctrl_Dardo>()) r = d->posXRelativo();
  // The dart's place in its box leans the throw outward. For a vector of (0.2, 1) at r = 0.5 the
  // force is (625, 1875, 2500); even with y = 0 the dart gets 1250 forward.
  if (rb)
    rb->AddForce({(vFuerza.x + 0.1f * r) * 2500, vFuerza.y * 0.75f * 2500, (vFuerza.y * 0.5f + 0.5f) * 2500},
                 ForceMode::Force);
  AfterThrow(dart);
}

void Ctrl_JuegoDardos::DispararDown() {
  // One press starts the sweep and a later one throws, which is why the release handler has
  // nothing to do.
  if (sweep.Press(numDardosCont > 0 && listoDisparar, indicadorFuerza.get())) ThrowBySweep();
}

void Ctrl_JuegoDardos::ThrowBySweep() {
  sweep.pulsadoDisparar = false;
  if (!pfDardo) return;
  GameObject* dart = ReleaseClone();
  auto* rb = dart->GetComponent<Rigidbody>();
  // A grab turns the held dart's gravity off for good; a sweep dart flies under gravity all the same, so
  // the strength picks the arc whatever the player did before.
  if (rb) rb->useGravity = true;
  float a = glm::radians(anguloDisparo);
  float f = sweep.fuerzaAct * multiplicadorFuerza;
  // No sideways part: at 45 degrees a strength of 1000 with multiplier 1 gives about (0, 707,
  // 707).
  if (rb) rb->AddForce({0, std::sin(a) * f, std::cos(a) * f}, ForceMode::Force);
  if (auto* box = dart->GetComponent<BoxCollider>()) box->SetEnabled(true);
  AfterThrow(dart);
}

void Ctrl_JuegoDardos::GloboExplotado(Ctrl_Globo* globo) {
  if (!globo) return;
  AudioManager::PlayEffect(audio_explotaGlobo);
  // In round 3 an ordinary balloon pays 3 and a gold one 7. iRonda rises only later in
  // EsperarPasarRonda, so balloons burst in the meantime still pay the old round.
  int p = iRonda;
  if (globo->deOro) {
    p += 4;
    iPuntos += p;
    numGlobosOro -= 1;
    if (numGlobosOro == 0) {
      pasandoRonda = true;
      StartRoutine(EsperarPasarRonda());
    } else {
      // The throw was already counted, so a first dart that hits gold goes from 2 back to 3. The
      // dart must be returned before the 1.5 s wait after the throw ends to keep a last throw from
      // ending the game.
      if (numDardosCont < numDardosMax) numDardosCont += 1;
      ActualizarNumDardos();
    }
  } else {
    iPuntos += p;
  }
  if (txtPuntos) txtPuntos->SetText(std::to_string(iPuntos));
  ShowScorePopup(pfPuntosTiro.get(), globo->transform().position(), rtHud.get(), p);
}

void Ctrl_JuegoDardos::RearmDart() {
  listoDisparar = true;
  if (!pfDardo) return;
  if (auto* d = pfDardo->GetComponent<Ctrl_Dardo>()) d->Recolocar();
  pfDardo->SetActive(true);
}

Routine Ctrl_JuegoDardos::EsperarDespuesDisparo() {
  co_await WaitForSeconds{1.5f};
  // The round change rearms the dart itself. Without this exit, a last dart that burst the last
  // gold balloon would end the game.
  if (pasandoRonda) co_return;
  if (numDardosCont > 0) {
    RearmDart();
  } else if (!terminando) {
    Terminar();
  }
}

Routine Ctrl_JuegoDardos::EsperarPasarRonda() {
  SetActiveIfAlive(hudRonda, true);
  co_await WaitForSeconds{0.5f};
  if (AudioManager* am = AudioManager::Instance.get()) am->PlaySound(am->audioRonda, 1, true);
  // Together the two waits last 1.5 s from the burst, as long as the wait after a throw, which
  // began earlier. Shorter waits could clear pasandoRonda too soon and rearm the dart twice.
  co_await WaitForSeconds{1.0f};
  // Must come before IniciarRonda, which empties the list and with it the way to reach these
  // darts.
  for (auto& d : lDardosRonda)
    if (d) Destroy(d.get());
  pasandoRonda = false;
  iRonda += 1;
  sweep.velFuerza += 100;
  // Odd rounds add a gold balloon: 1 in rounds 1 and 2, 2 in rounds 3 and 4, up to the cap of 8
  // from round 15.
  if (iRonda % 2 == 1) numGlobosOroAct += 1;
  IniciarRonda();
  RearmDart();
  SetTriggerOn(hudRonda.get(), "out");
  // Leaves the sign half a second after its "out" trigger; the new round can already be played.
  co_await WaitForSeconds{0.5f};
  SetActiveIfAlive(hudRonda, false);
}

int Ctrl_JuegoDardos::ObtTickets() { return TicketLadder(iPuntos, 1, 1); }
