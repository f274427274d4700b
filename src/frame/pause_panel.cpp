/*
 * Handles the pause panel's buttons by passing them to the booth it was given, or by leaving for
 * the home scene.
 */
#include "frame/pause_panel.h"

#include "frame/booth_table.h"
#include "frame/game_manager.h"
#include "frame/juego.h"
#include "platform/services/services.h"

using namespace jp;

void Ctrl_Pausa::Reflect(Reflector& r) {
  r.Handler("CLickContinuar", [this] { CLickContinuar(); });
  r.Handler("ClickHome", [this] { ClickHome(); });
  r.Handler("MostrarTutorial", [this] { MostrarTutorial(); });
}

void Ctrl_Pausa::CLickContinuar() {
  if (juego) juego->Pausar(false);
}

void Ctrl_Pausa::ClickHome() {
  // Resumes before leaving, because pausing sets the time scale to 0 and the home scene should not
  // start under it.
  if (juego) juego->Pausar(false);
  Services::Ads().HideBanner();
  if (GameManager::Instance) GameManager::Instance->MostrarIntersticial();
  SceneManager::LoadScene(kHomeScene);
}

void Ctrl_Pausa::MostrarTutorial() {
  gameObject()->SetActive(false);
  if (juego) juego->MostrarTutorial();
}
