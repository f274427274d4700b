/*
 * Runs one try at the claw: steer, drop, return, let go, judge. Joystick, button and keys share
 * MovGancho and LanzarGancho, which act only while moviendo is set. From the drop on, timed
 * routines lead through SoltarGancho and EsperarSoltarHancho to EsperarPremioDado. Meanwhile the
 * prizes' own trigger contacts report through Instance what was taken and what reached the chute,
 * and the last routine reads those flags.
 */
#include "claw/claw_machine.h"

#include <algorithm>

#include "audio/audio_manager.h"
#include "frame/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/storage/prefs.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/widgets.h"

using namespace jp;

// ------------------------------------------------------------------------------------------- records

void Datos_Peluche::Reflect(Reflector& r) {
  r.Field("sNombre", sNombre);
  r.Field("pfPeluche", pfPeluche);
  r.Field("sPeluche", sPeluche);
  r.Field("sPeluche2", sPeluche2);
  r.Field("idPeluche", idPeluche);
}

// -------------------------------------------------------------------------------------------- prizes

void Ctrl_PremioGancho::Reflect(Reflector& r) {
  r.Field("idPremio", idPremio);
  r.Field("goParent", goParent);
  r.Field("soPremio", soPremio);
  r.Handler("SoltarDegancho", [this] { SoltarDegancho(); });
}

void Ctrl_PremioGancho::Start() {
  Transform* p = transform().parent();
  goParent = p ? p->gameObject() : nullptr;
}

void Ctrl_PremioGancho::OnTriggerEnter(Collider* other) {
  if (!other) return;
  GameObject* go = other->gameObject();
  Ctrl_JuegoGancho* machine = Ctrl_JuegoGancho::Instance.get();
  if (!machine) return;
  // The draw gives 0 to 99 and 11 to 99 pass, so 89 contacts in 100 take hold; after a miss the
  // next contact draws again. premioCogido limits the claw to one prize.
  if (go->CompareTag("detector_gancho") && !machine->premioCogido && Random::Range(0, 100) > 10) {
    // The parent is noted before the claw takes its place, as SoltarDegancho hands the prize back
    // to it.
    Transform* p = transform().parent();
    goParent = p ? p->gameObject() : nullptr;
    transform().SetParent(&go->transform());
    machine->premioCogido = this;
    if (idPremio > 0 && soPremio) {
      machine->pelucheCogido = soPremio;
      if (machine->txtNombrePeluche) machine->txtNombrePeluche->SetText(soPremio->sNombre);
      if (machine->imgPremioPeluche) machine->imgPremioPeluche->sprite = soPremio->sPeluche2;
      if (GameManager* gm = GameManager::Instance.get()) gm->SetValorGuardado(soPremio->SavedKey(), 1);
    }
  } else if (go->CompareTag("detector_premio")) {
    // An id of zero or less pays points, a higher one is a plush. Whether the claw carried the
    // prize is not asked, so one pushed into the chute counts too.
    if (idPremio <= 0) machine->premioPuntos = true;
    else machine->premioPeluche = true;
    // Also sets premioEntregadoExito, without which EsperarPremioDado shows the losing panel
    // whatever the two flags say.
    machine->MostrarPartPremios();
    machine->premioCogido = nullptr;
    Destroy(gameObject(), 0.1f);
  }
}

// Changes only the parent. premioCogido stays set, so after a prize slips out the claw takes no
// second one; a repeated call sets the same parent again.
void Ctrl_PremioGancho::SoltarDegancho() {
  transform().SetParent(goParent ? &goParent->transform() : nullptr);
}

// ----------------------------------------------------------------------------------------- machine

Ref<Ctrl_JuegoGancho> Ctrl_JuegoGancho::Instance;

void Ctrl_JuegoGancho::Reflect(Reflector& r) {
  r.Field("goGancho", goGancho);
  r.Field("posXMin", posXMin);
  r.Field("posXMax", posXMax);
  r.Field("posYMin", posYMin);
  r.Field("posYMax", posYMax);
  r.Field("moviendo", moviendo);
  r.Field("animCuerda", animCuerda);
  r.Field("animGancho", animGancho);
  r.Field("premioCogido", premioCogido);
  r.Field("goPartPremio", goPartPremio);
  r.Field("panelWinPeluche", panelWinPeluche);
  r.Field("panelLose", panelLose);
  r.Field("panelWinPuntos", panelWinPuntos);
  r.Field("premioPuntos", premioPuntos);
  r.Field("lPeluchesPosibles", lPeluchesPosibles);
  r.Field("pfBolaPuntos", pfBolaPuntos);
  r.Field("lPuntosRespawn", lPuntosRespawn);
  r.Field("pelucheCogido", pelucheCogido);
  r.Field("premioPeluche", premioPeluche);
  r.Field("imgPremioPeluche", imgPremioPeluche);
  r.Field("txtNombrePeluche", txtNombrePeluche);
  r.Field("audio_premio", audio_premio);
  r.Field("audio_NoPremio", audio_NoPremio);
  r.Field("audio_mover", audio_mover);
  r.Field("audio_soltar", audio_soltar);
  r.Field("as_mover", as_mover);
  r.Handler("LanzarGancho", [this] { LanzarGancho(); });
  r.Handler("SoltarGancho", [this] { SoltarGancho(); });
  r.Handler("ClickHome", [this] { ClickHome(); });
  r.Handler("ClickReplay", [this] { ClickReplay(); });
}

void Ctrl_JuegoGancho::Start() {
  Instance = this;
  Physics::SetGravity({0, -90, 0});
  // Taken before any steering: EsperarLanzar brings the claw back to this point to let go.
  if (goGancho) vPosIni = goGancho->transform().localPosition();
  StartRoutine(IniciarPremios());
  if (AudioManager* am = AudioManager::Instance.get(); am && audio_mover) {
    as_mover = am->PlayManualSound(audio_mover, nullptr, 1);
    if (as_mover) {
      // The looped sound is made once and held; the joystick plays it on a press and pauses it on
      // release.
      as_mover->Pause();
      as_mover->loop = true;
    }
  }
}

void Ctrl_JuegoGancho::OnDestroy() {
  // Replay loads this scene again, so a new machine may already hold Instance when the old one
  // goes.
  if (Instance.get() == this) Instance = nullptr;
}

// Indices 0 to 10 all enter, later ones with a chance of 39 in 100; random ones then drop out
// until 8 remain. A catalogue of 11 loses three, one of 5 keeps all five.
std::vector<int> Ctrl_JuegoGancho::PickCandidates(int count) {
  std::vector<int> candidates;
  for (int j = 0; j < count; ++j)
    if (j < 11 || Random::Range(0, 100) > 60) candidates.push_back(j);
  while (candidates.size() > 8) candidates.erase(candidates.begin() + std::ptrdiff_t(Random::PickIndex(candidates)));
  return candidates;
}

std::vector<int> Ctrl_JuegoGancho::DropOrder(std::vector<int> candidates, const std::vector<bool>& owned) {
  // Fisher-Yates on the game's generator, then the owned ones to the front (stable, so each group keeps
  // its shuffled order).
  for (size_t i = candidates.size(); i > 1; --i) std::swap(candidates[i - 1], candidates[size_t(Random::Range(0, int(i)))]);
  auto isOwned = [&](int j) { return size_t(j) < owned.size() && owned[size_t(j)]; };
  // If the shuffle gave 4, 1, 7, 2 and the player owns 7 and 2, the order becomes 7, 2, 4, 1.
  std::stable_partition(candidates.begin(), candidates.end(), isOwned);
  return candidates;
}

Routine Ctrl_JuegoGancho::IniciarPremios() {
  // What falls in first ends at the bottom of the pile, out of the claw's reach: the order is shuffled on
  // every load so that every plush is on top as often as any other, and the plushes the player still lacks
  // fall in after those already on the shelf.
  std::vector<bool> owned;
  GameManager* gm = GameManager::Instance.get();
  // Empty catalogue places get an entry too, which keeps owned on the same indices as
  // lPeluchesPosibles.
  for (const auto& d : lPeluchesPosibles) owned.push_back(gm && d && gm->ObtValorGuardado(d->SavedKey(), 0) == 1);
  std::vector<int> candidates = DropOrder(PickCandidates(int(lPeluchesPosibles.size())), owned);
  auto randomPoint = [this]() -> glm::vec3 {
    if (lPuntosRespawn.empty()) return transform().position();
    GameObject* p = Random::Pick(lPuntosRespawn).get();
    return p ? p->transform().position() : transform().position();
  };
  // Up to 8 plushes and 18 point balls: the first eight passes drop one of each, the last ten a
  // ball alone. The 26 short waits spread the arrivals over at least 0.26 s, so the bodies do not
  // all appear at once.
  for (int i = 0; i < 18; ++i) {
    if (i < 8) {
      // A short catalogue leaves the place empty rather than reading past the list.
      Datos_Peluche* d =
          size_t(i) < candidates.size() ? lPeluchesPosibles[size_t(candidates[size_t(i)])].get() : nullptr;
      if (d && d->pfPeluche) {
        GameObject* clone = Instantiate(d->pfPeluche.get());
        clone->SetActive(true);
        if (auto* prize = clone->GetComponent<Ctrl_PremioGancho>()) {
          prize->soPremio = d;
          prize->idPremio = d->idPeluche;
        }
        clone->transform().SetPosition(randomPoint());
      }
      co_await WaitForSeconds{0.01f};
    }
    if (pfBolaPuntos) {
      GameObject* ball = Instantiate(pfBolaPuntos.get());
      ball->SetActive(true);
      ball->transform().SetPosition(randomPoint());
    }
    co_await WaitForSeconds{0.01f};
  }
}

void Ctrl_JuegoGancho::Update() {
  if (Input::GetKey(Key::D) || Input::GetKey(Key::Right)) MovGancho(1, 0);
  if (Input::GetKey(Key::A) || Input::GetKey(Key::Left)) MovGancho(-1, 0);
  if (Input::GetKey(Key::W) || Input::GetKey(Key::Up)) MovGancho(0, 1);
  if (Input::GetKey(Key::S) || Input::GetKey(Key::Down)) MovGancho(0, -1);
  if (moviendo) {
    if (Input::GetKey(Key::Space)) LanzarGancho();
    // moviendo is read again because LanzarGancho may just have cleared it; with both keys held,
    // two release chains would otherwise run.
    if (moviendo && Input::GetKey(Key::LeftControl)) SoltarGancho();
  }
}

void Ctrl_JuegoGancho::MovGancho(glm::vec2 vMov) {
  if (!moviendo || !goGancho) return;
  Transform& t = goGancho->transform();
  glm::vec3 p = t.localPosition();
  p.x = std::max(std::min(p.x, posXMax), posXMin);
  // posYMin and posYMax bound local z, as the stick's y is depth here; height is left as it is.
  p.z = std::max(std::min(p.z, posYMax), posYMin);
  float step = Time::deltaTime() * velMov;
  t.SetLocalPosition({p.x + vMov.x * step, p.y, p.z + vMov.y * step});
}

void Ctrl_JuegoGancho::LanzarGancho() {
  if (!moviendo) return;
  // Cleared first, so a held Space key or a second press cannot start another drop.
  moviendo = false;
  SetTrigger(animCuerda, "bajar");
  SetTrigger(animGancho, "abrir");
  StartRoutine(EsperarLanzar());
  AudioManager::PlayEffect(audio_soltar);
}

Routine Ctrl_JuegoGancho::EsperarLanzar() {
  co_await WaitForSeconds{2.8f};
  while (goGancho && glm::distance(goGancho->transform().localPosition(), vPosIni) > 0.01f) {
    glm::vec3 p = goGancho->transform().localPosition();
    glm::vec3 d = vPosIni - p;
    float len = glm::length(d);
    // From 1.0 away the claw goes to 0.65, then 0.30, then exactly home. Without the final snap a
    // full step from 0.30 would overshoot, and the claw would swing about the point without the
    // loop ending.
    goGancho->transform().SetLocalPosition(len <= 0.35f ? vPosIni : p + d / len * 0.35f);
    co_await WaitForSeconds{0.01f};
  }
  co_await WaitForSeconds{0.6f};
  SoltarGancho();
  co_await WaitForSeconds{1.0f};
}

void Ctrl_JuegoGancho::SoltarGancho() {
  // Cleared before the claw opens, so only what reaches the chute from now on counts for this try.
  premioEntregadoExito = false;
  premioPeluche = false;
  premioPuntos = false;
  moviendo = false;
  SetTrigger(animGancho, "abrir");
  StartRoutine(EsperarSoltarHancho());
}

Routine Ctrl_JuegoGancho::EsperarSoltarHancho() {
  co_await WaitForSeconds{0.15f};
  if (premioCogido) premioCogido->SoltarDegancho();
  moviendo = false;
  StartRoutine(EsperarPremioDado());
}

Routine Ctrl_JuegoGancho::EsperarPremioDado() {
  // The time a released prize has to reach the chute; one that arrives later is judged as lost.
  co_await WaitForSeconds{2.5f};
  // A plush comes before points: if both fell in, only its panel opens and no tickets are added.
  if (premioPeluche && premioEntregadoExito) {
    SetActiveIfAlive(panelWinPeluche, true);
  } else if (premioPuntos && premioEntregadoExito) {
    if (GameManager* gm = GameManager::Instance.get()) gm->AddTickets(3);
    SetActiveIfAlive(panelWinPuntos, true);
  } else {
    SetActiveIfAlive(panelLose, true);
    AudioManager::PlayEffect(audio_NoPremio);
  }
  Storage::KeepGoodCopy();  // a finished try, as a finished booth game
}

void Ctrl_JuegoGancho::MostrarPartPremios() {
  premioEntregadoExito = true;
  AudioManager::PlayEffect(audio_premio);
  if (goPartPremio) {
    // Off and on again so that the effect restarts even if it is still active.
    goPartPremio->SetActive(false);
    goPartPremio->SetActive(true);
  }
}

void Ctrl_JuegoGancho::ClickHome() {
  AudioManager::Click();
  if (GameManager* gm = GameManager::Instance.get()) gm->MostrarIntersticial();
  SceneManager::LoadScene("Jollyport");
}

// Leaves only while the claw can still be steered, when the price is given back. After the drop
// the press has no effect, and clearing moviendo first keeps a second press from refunding twice.
bool Ctrl_JuegoGancho::OnBackButton() {
  if (!moviendo) return true;
  moviendo = false;
  if (GameManager* gm = GameManager::Instance.get()) gm->AddTickets(gm->ticketsParaGancho);
  AudioManager::Click();
  SceneManager::LoadScene("Gancho");
  return true;
}

void Ctrl_JuegoGancho::ClickReplay() {
  AudioManager::Click();
  if (GameManager* gm = GameManager::Instance.get()) gm->MostrarIntersticial();
  SceneManager::LoadScene("Gancho");
}

// ---------------------------------------------------------------------------------- joystick, button

void Ctrl_JoystickGancho::Reflect(Reflector& r) { r.Field("pulsado", pulsado); }

// Dead zone of 20 pixels each way: 20 gives 0, 21 gives 1 and -21 gives -1.
int Ctrl_JoystickGancho::Direction(float pixels) { return pixels < -20 ? -1 : pixels > 20 ? 1 : 0; }

void Ctrl_JoystickGancho::Start() { eulerIni = transform().localEulerAngles(); }

void Ctrl_JoystickGancho::OnMouseDown() {
  pulsado = true;
  // Directions are measured from where the press landed, not from the middle of the stick.
  posRatonIni = glm::vec3(Input::mousePosition(), 0);
  if (Ctrl_JuegoGancho* m = Ctrl_JuegoGancho::Instance.get(); m && m->as_mover) m->as_mover->Play();
}

void Ctrl_JoystickGancho::Update() {
  if (!pulsado) return;
  Ctrl_JuegoGancho* m = Ctrl_JuegoGancho::Instance.get();
  if (Input::GetMouseButtonUp()) {
    pulsado = false;
    transform().SetLocalEulerAngles(eulerIni);
    if (m && m->as_mover) m->as_mover->Pause();
    return;
  }
  glm::vec2 pointer = Input::mousePosition();
  int dx = Direction(pointer.x - posRatonIni.x);
  int dy = Direction(pointer.y - posRatonIni.y);
  // After the drop MovGancho ignores this, so the stick still tilts but the claw does not follow.
  if (m) m->MovGancho(float(dx), float(dy));
  transform().SetLocalEulerAngles({eulerIni.x - 30.0f * float(dy), eulerIni.y - 30.0f * float(dx), eulerIni.z});
}

void Ctrl_BotonGancho::OnMouseDown() {
  // The button moves on each press, even when LanzarGancho refuses the drop.
  SetTriggerOn(gameObject(), "pulsar");
  if (Ctrl_JuegoGancho* m = Ctrl_JuegoGancho::Instance.get()) m->LanzarGancho();
}
