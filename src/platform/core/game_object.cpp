/*
 * Keeps each object's active flags and walks the object tree by name, while creation, component
 * attachment and the reaction to activation go to the one Engine. activeInHierarchy_ caches the
 * state of the whole ancestor chain, so SetActive refreshes the subtree before the engine is told.
 */
#include "platform/core/game_object.h"

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace jp {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() {
  // Children first, then components, so that nothing outlives what it belongs to.
  children_.clear();
  components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  return Engine::Get().NewObject(std::move(name), parent);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  bool was = activeInHierarchy_;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
  // Under an inactive parent activeSelf_ changes but the effective state stays false, so the
  // engine hears nothing.
  if (was != activeInHierarchy_ && Engine::Exists()) Engine::Get().ActivationChanged(this);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& c : children_) c->UpdateActiveInHierarchy(activeInHierarchy_);
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    // With no slash left, substr(0, npos) takes the whole rest. "EndScreen/Points" gives
    // "EndScreen", then "Points"; an empty path returns this object itself.
    std::string_view head = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == head && !c->destroying_) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

GameObject* GameObject::Root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  // Taken before the move, which leaves c null.
  Component* raw = c.get();
  Engine::Get().AttachComponent(this, std::move(c));
  return raw;
}

}  // namespace jp
