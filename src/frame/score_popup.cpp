/*
 * Makes short-lived score labels from a template. ShowScorePopup clones it, projects the world
 * point into the HUD rectangle, sets the text and then activates the clone, whose Start queues the
 * sound.
 */
#include "frame/score_popup.h"

#include <cstdlib>

#include "audio/audio_manager.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

using namespace jp;

void Ctrl_PuntosGanados::Reflect(Reflector& r) {
  r.Field("txtPuntos", txtPuntos);
  r.Field("sonido", sonido);
}

void Ctrl_PuntosGanados::SetPuntos(int puntos) {
  // Writes the sign by hand to get a space after it, so -5 gives "- 5"; widening before abs keeps
  // the smallest int from overflowing.
  std::string t = puntos >= 0 ? "+ " + std::to_string(puntos) : "- " + std::to_string(std::abs((long long)puntos));
  if (txtPuntos) txtPuntos->SetText(t);
  jp::Destroy(gameObject(), 0.6f);
}

void Ctrl_PuntosGanados::Start() {
  if (sonido) StartRoutine(EsperarSonido());
}

Routine Ctrl_PuntosGanados::EsperarSonido() {
  co_await WaitForSeconds{0.1f};
  if (sonido && AudioManager::Instance) AudioManager::Instance->PlaySound(AudioManager::Instance->audioPuntos, 1, true);
}

Ctrl_PuntosGanados* ShowScorePopup(Ctrl_PuntosGanados* popupTemplate, const glm::vec3& worldPoint, RectTransform* rtHud,
                                   int points, bool withSound) {
  if (!popupTemplate) return nullptr;
  GameObject* go = Instantiate(popupTemplate->gameObject(), popupTemplate->gameObject()->parent());
  auto* popup = go->GetComponent<Ctrl_PuntosGanados>();
  // Must be set before the clone is activated, because Start reads it to decide whether to play
  // the sound.
  if (!withSound) popup->sonido = false;
  Camera* cam = Camera::main();
  if (!cam) return popup;
  // World point to screen pixels, then to the local coordinates of rtHud.
  glm::vec3 screen = cam->WorldToScreenPoint(worldPoint);
  glm::vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rtHud, glm::vec2(screen), cam, local)) return popup;
  go->transform().SetLocalPosition({local.x, local.y, 0});
  popup->SetPuntos(points);
  go->SetActive(true);
  return popup;
}
