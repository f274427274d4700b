#pragma once
// The score pop-up: a short-lived label rising from where points were won, with the points sound.
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class Label;
class RectTransform;
}  // namespace jp

class Ctrl_PuntosGanados : public jp::Component {
public:
  jp::Ref<jp::Label> txtPuntos;
  bool sonido = true;

  // Shows "+ n" or "- n" and destroys the pop-up 0.6 s of scaled time later.
  void SetPuntos(int puntos);
  void Start() override;
  void Reflect(jp::Reflector& r) override;

private:
  jp::Routine EsperarSonido();
};

// Clones the inactive template beside itself, places it over the world point inside rtHud (as the main
// camera shows it) and shows the points; silent when withSound is false. Returns the clone, which stays
// inactive (and is never shown) when the point cannot be placed.
Ctrl_PuntosGanados* ShowScorePopup(Ctrl_PuntosGanados* popupTemplate, const glm::vec3& worldPoint,
                                   jp::RectTransform* rtHud, int points, bool withSound = true);
