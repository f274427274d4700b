/*
 * Charges tickets for a turn and then sets moviendo on the claw machine, which is what lets the
 * claw respond. Both forms of play go through Pay first. Panels leave by firing an animator
 * trigger and waiting in a routine before they are switched off or the scene changes. Shelf slots
 * read ownership under the same saved key the machine writes.
 */
#include "claw/claw_lobby.h"

#include <string>

#include "audio/audio_manager.h"
#include "claw/claw_machine.h"
#include "frame/game_manager.h"
#include "frame/home_menu.h"
#include "platform/anim/animator.h"
#include "platform/core/scene_manager.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/widgets.h"

using namespace jp;

// ---------------------------------------------------------------------------------------------- lobby

void Ctrl_MenuGancho::Reflect(Reflector& r) {
  r.Field("txtNumTickets", txtNumTickets);
  r.Field("goPremios", goPremios);
  r.Handler("ClickGancho", [this] { ClickGancho(); });
  r.Handler("ClickReplay", [this] { ClickReplay(); });
  r.Handler("ClickPremios", [this] { ClickPremios(); });
  r.Handler("ClickBack", [this] { ClickBack(); });
}

void Ctrl_MenuGancho::OnEnable() {
  GameManager* gm = GameManager::Instance.get();
  if (txtNumTickets && gm) txtNumTickets->SetText(std::to_string(gm->ObtNumTickets()));
}

// False means no tickets were taken, also when there is no GameManager, and the callers must then
// stop.
bool Ctrl_MenuGancho::Pay() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return false;
  // A balance equal to the price is enough: with both at 10 the turn is paid and 0 remain.
  if (gm->ObtNumTickets() < gm->ticketsParaGancho) {
    gm->MostrarSinTickets(true);
    return false;
  }
  AudioManager::Click();
  gm->AddTickets(-gm->ticketsParaGancho);
  return true;
}

void Ctrl_MenuGancho::ClickGancho() {
  if (!Pay()) return;
  if (Ctrl_Menu* menu = Ctrl_Menu::Instance.get(); menu && menu->asCancion) menu->asCancion->Stop();
  SetTriggerOn(gameObject(), "ClawOUT");
  // MovGancho and LanzarGancho ignore calls while this flag is false, so the claw stays still
  // until the turn is paid.
  if (Ctrl_JuegoGancho* m = Ctrl_JuegoGancho::Instance.get()) m->moviendo = true;
}

void Ctrl_MenuGancho::ClickReplay() {
  if (!Pay()) return;
  // Control passes before the panel has gone, so the claw can already move during the closing half
  // second.
  if (Ctrl_JuegoGancho* m = Ctrl_JuegoGancho::Instance.get()) m->moviendo = true;
  SetTriggerOn(gameObject(), "out");
  StartRoutine(EsperarIniciarGancho());
}

Routine Ctrl_MenuGancho::EsperarIniciarGancho() {
  // Switching the panel off at once would cut its "out" animation short.
  co_await WaitForSeconds{0.5f};
  gameObject()->SetActive(false);
}

void Ctrl_MenuGancho::ClickPremios() {
  AudioManager::Click();
  SetActiveIfAlive(goPremios, true);
}

void Ctrl_MenuGancho::ClickBack() {
  AudioManager::Click();
  SetTriggerOn(gameObject(), "ClawOUT");
  StartRoutine(EsperarBack());
}

Routine Ctrl_MenuGancho::EsperarBack() {
  co_await WaitForSeconds{0.1f};
  SceneManager::LoadScene("Jollyport");
}

// ---------------------------------------------------------------------------------------------- shelf

void Ctrl_PremiosGancho::Reflect(Reflector& r) { r.Handler("ClickCerrar", [this] { ClickCerrar(); }); }

void Ctrl_PremiosGancho::ClickCerrar() {
  SetTriggerOn(gameObject(), "out");
  StartRoutine(EsperarCerrar());
}

Routine Ctrl_PremiosGancho::EsperarCerrar() {
  co_await WaitForSeconds{0.5f};
  gameObject()->SetActive(false);
}

void Ctrl_ImagenPremioGancho::Reflect(Reflector& r) {
  r.Field("imgPeluche", imgPeluche);
  r.Field("imgInterrogacion", imgInterrogacion);
  r.Field("dPeluche", dPeluche);
}

void Ctrl_ImagenPremioGancho::Start() { ActualizarEstado(); }

void Ctrl_ImagenPremioGancho::ActualizarEstado() {
  // Without a record there is no key to look up, and the slot keeps the look the scene gave it.
  if (!dPeluche) return;
  GameManager* gm = GameManager::Instance.get();
  // A missing GameManager or a key never saved both read as 0, which is not owned.
  int owned = gm ? gm->ObtValorGuardado(dPeluche->SavedKey(), 0) : 0;
  if (imgPeluche) {
    imgPeluche->sprite = dPeluche->sPeluche2;
    imgPeluche->color = owned == 1 ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
  }
  if (imgInterrogacion) imgInterrogacion->gameObject()->SetActive(owned != 1);
}
