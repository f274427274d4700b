#pragma once
// Component: one behaviour on a GameObject. The engine calls its hooks in the frame order of the engine
// (see engine.h). Owned by its GameObject; reach it from fields only through Ref<T>.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace jp {

class Reflector;
class Collider;
struct Collision;

class Component : public Object {
public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const { return owner_->transform(); }
  // Shorthand for gameObject()->GetComponent<T>().
  template <class T>
  T* GetComponent() const { return owner_->GetComponent<T>(); }

  bool enabled() const { return enabled_; }
  // Enables or disables; runs OnEnable / OnDisable when the object is active. Routines keep running.
  void SetEnabled(bool e);
  // Enabled, on an active object, and not being destroyed.
  bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

  // Starts a routine on this component: it runs at once up to its first wait, then resumes in the
  // routine step of later frames. It ends when this object is deactivated or destroyed.
  void StartRoutine(Routine r);
  // Ends every routine started on this component.
  void StopAllRoutines();

  // Declares the public fields (set by scene files, copied by clones) and the handlers that buttons and
  // animation events may call by name. Override and call the base.
  virtual void Reflect(Reflector&) {}
  // Text shown by this component, for the run report (labels and text meshes).
  virtual const std::string* ReportText() const { return nullptr; }

  // Lifecycle hooks, in the order the engine calls them. Update and LateUpdate: once the engine has run
  // one's empty base for a component, it calls that one no more (an override never calls these bases).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { emptyUpdate_ = true; }
  virtual void LateUpdate() { emptyLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics messages, after each fixed step (the other collider and its object are valid during the call).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  // A press that began on this object's collider (see Engine: interface elements take presses first).
  virtual void OnMouseDown() {}
  // The program went to the background (window minimised, hidden or unfocused; a phone's app switched
  // away) or came back; raised once per change, right after input.
  virtual void OnApplicationPause(bool /*paused*/) {}
  // The back key (Escape on the desktop, a phone's back button). Offered to active components, the one
  // enabled last first, until one returns true; the default passes it on.
  virtual bool OnBackButton() { return false; }

  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  // Creation order of every component of the run; Update runs in this order.
  unsigned long long sequence() const { return sequence_; }
  // Order of the last OnEnable over the whole run: higher was enabled later (is nearer the top).
  unsigned long long enableOrder() const { return enableOrder_; }
  // Marked for destruction at the end of this frame.
  bool destroying() const { return destroying_; }

private:
  friend class Engine;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroying_ = false;
  bool emptyUpdate_ = false, emptyLateUpdate_ = false;  // the class overrides no Update (LateUpdate)
  long long enableFrame_ = -1;  // frame of the last OnEnable; Start waits for a later frame
  unsigned long long sequence_ = 0;
  unsigned long long enableOrder_ = 0;
};

}  // namespace jp
