#include "frame/shipped_scene_gate.h"

#include "platform/ui/widgets.h"

using namespace jp;

void ShippedSceneGate::OnEnable() {
  bool shipped = SceneManager::IsShipped(SceneManager::BuildIndexOf(scene));
  if (auto* b = GetComponent<Button>()) b->interactable = shipped;
}
