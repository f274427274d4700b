#pragma once
// A scene object: name, tag, active flag, a transform, components and children. Owned by the engine
// (roots) or by its parent; reach it from fields only through Ref<GameObject>.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace jp {

class Component;

class GameObject : public Object {
public:
  // Creates an active object at the root of the current scene, or under parent. The engine owns it.
  static GameObject* Create(std::string name, GameObject* parent = nullptr);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  // Own flag, and whether it and every ancestor are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activates or deactivates; runs Awake / OnEnable / OnDisable of the subtree and ends its routines.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // A descendant at a slash-separated path of names ("EndScreen/Points"), or null.
  GameObject* Find(std::string_view path) const;
  // Path of names from the root object ("Hud/EndScreen").
  std::string Path() const;
  GameObject* Root();

  // Adds a component (owned by this object); runs its Awake / OnEnable when the object is active.
  Component* AddComponent(std::unique_ptr<Component> c);
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  // The first component of type T (or derived), or null.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first search of this object and its descendants (active ones unless includeInactive).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Marked for destruction at the end of this frame (still usable until then).
  bool destroying() const { return destroying_; }
  // Engine-internal: holders of prefab templates, left out of finds and reports.
  bool hidden() const { return hidden_; }
  void SetHidden(bool h) { hidden_ = h; }

private:
  friend class Engine;
  friend class Transform;
  explicit GameObject(std::string name);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  void UpdateActiveInHierarchy(bool parentActive);

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  bool hidden_ = false;
  bool persistent_ = false;
  Transform transform_{this};
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Sets go active or inactive; nothing when go is null or has been destroyed.
inline void SetActiveIfAlive(const Ref<GameObject>& go, bool active) {
  if (GameObject* o = go.get()) o->SetActive(active);
}

}  // namespace jp
