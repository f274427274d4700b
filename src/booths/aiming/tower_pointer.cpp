#include "booths/aiming/tower_pointer.h"

#include <algorithm>
#include <limits>

#include "booths/aiming/tin_can_alley.h"
#include "platform/core/input.h"
#include "platform/render/camera.h"

using namespace jp;

void TowerPointer::Reflect(Reflector& r) {
  r.Field("arrowLeft", arrowLeft);
  r.Field("arrowRight", arrowRight);
  r.Field("canHalfWidth", canHalfWidth);
}

bool TowerPointer::PointsLeft() const { return arrowLeft && arrowLeft->activeSelf(); }
bool TowerPointer::PointsRight() const { return arrowRight && arrowRight->activeSelf(); }

void TowerPointer::LateUpdate() {
  bool left = false, right = false;
  Ctrl_JuegoTarros* booth = Ctrl_JuegoTarros::Instance.get();
  Camera* cam = booth ? booth->camara.get() : nullptr;
  GameObject* tower = booth ? booth->CurrentTower() : nullptr;
  if (cam && tower && booth->IsRunning()) {
    glm::vec3 side = cam->transform().right() * canHalfWidth;
    // The view's own edges: above a banner it reaches past the interface's sides, and a can shown there
    // needs no arrow.
    const float from = cam->pixelLeft(), to = from + float(cam->pixelWidth());
    const Camera::ScreenProjection project = cam->Projection();
    // A tower keeps its cans (one knocked off may go, one fallen far is destroyed): they are looked up
    // once per tower, not through its whole tree every frame.
    if (tower != cansOf_.get()) {
      cansOf_ = tower;
      cans_.clear();
      for (Ctrl_Tarro* can : tower->GetComponentsInChildren<Ctrl_Tarro>(true)) cans_.push_back(can);
    }
    for (const Ref<Ctrl_Tarro>& ref : cans_) {
      Ctrl_Tarro* can = ref.get();
      if (!can || !can->gameObject()->activeInHierarchy()) continue;
      glm::vec3 c = can->transform().position();
      for (glm::vec3 p : {c - side, c + side}) {
        glm::vec3 s = project(p);
        // Behind the camera counts as off the side the point lies on.
        if (s.z <= 0) (glm::dot(p - cam->transform().position(), cam->transform().right()) < 0 ? left : right) = true;
        else if (s.x < from) left = true;
        else if (s.x > to) right = true;
      }
    }
  }
  if (arrowLeft && arrowLeft->activeSelf() != left) arrowLeft->SetActive(left);
  if (arrowRight && arrowRight->activeSelf() != right) arrowRight->SetActive(right);
}
