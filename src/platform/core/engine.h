#pragma once
// The engine: owns every object, runs the frame in a fixed order, and hosts the backends (modules).
//
// Each frame:
//  1. modules' PollInput (pointer, keys); then, when the program went to the background or came back
//     (Application::SetPaused), OnApplicationPause to the modules and to every active component
//  2. time: deltaTime = min(real frame time, 1/3 s) * timeScale (0 while timeHeld)
//  3. modules' FixedStep(0.02) while the accumulator holds a step (at most 8; none at time scale 0)
//  4. Start of every enabled component of an active object that has not started
//  5. a pointer pressed this frame goes to the first module whose HandlePress takes it (interface, then scene);
//     a back press (Input::GetBackDown) to the first module whose HandleBack takes it, else to the active
//     components, the one enabled last first (the topmost panel), until one's OnBackButton takes it
//  6. Update, in creation order
//  7. routines whose wait is over
//  8. LateUpdate
//  9. destroys that are due, then a requested scene load (sceneLoaded raised after it); then modules'
//     EndFrame, where a release fires the button it began on (whichever input backend delivered it)
// 10. modules' Render
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"

namespace jp {

struct RoutineState;

// A backend or subsystem driven by the frame (input, physics, interface, drawing, sound, services).
class Module {
public:
  virtual ~Module() = default;
  virtual void PollInput() {}
  // One fixed physics step of dt scaled seconds.
  virtual void FixedStep(float /*dt*/) {}
  // Order in which presses are offered: lower first.
  virtual int pressPriority() const { return 100; }
  // Takes a press at a screen point (pixels, origin bottom-left); true when it was taken.
  virtual bool HandlePress(glm::vec2 /*screen*/) { return false; }
  // Screen point of an object as the player sees it (UI rectangle centre or 3D object via the camera).
  virtual std::optional<glm::vec2> ScreenPointOf(GameObject*) { return std::nullopt; }
  // After LateUpdate and the end-of-frame work, before drawing.
  virtual void EndFrame() {}
  virtual void Render() {}
  // Called just before an object with components is deleted (after OnDestroy).
  virtual void OnObjectDeleted(GameObject*) {}
  // The program went to the background (true) or came back (false); before any component hears it.
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Takes a back press before the scene's components (a full-screen overlay); true when it was taken.
  virtual bool HandleBack() { return false; }
};

// Builds the objects of a scene file into the engine; false with a message when the file is refused.
using SceneBuilder = std::function<bool(const BuildEntry& entry, std::string& error)>;

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  // The engine of this run; asserts that one exists.
  static Engine& Get();
  static bool Exists();

  // Runs one frame of realSeconds of real time.
  void Frame(double realSeconds);
  long long frameCount() const { return frameCount_; }
  // Passes a background change on now instead of at the next frame's start, for a backend that hears it
  // between frames with no frame to follow soon (a browser runs no frames for a hidden page).
  void AnnounceApplicationPauseNow() { RaiseApplicationPause(); }

  // Modules, called in the order they were added. The engine owns them.
  template <class T>
  T* AddModule(std::unique_ptr<T> m) {
    T* p = m.get();
    modules_.push_back(std::move(m));
    return p;
  }
  template <class T>
  T* GetModule() const {
    for (auto& m : modules_)
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Module>>& modules() const { return modules_; }
  // The modules in the order a press or back reaches them: by pressPriority, installation order within one.
  std::vector<Module*> ModulesByPressPriority() const;
  // The screen point of an object (pixels) from the first module by press priority that can place it.
  std::optional<glm::vec2> ScreenPointOf(GameObject* o) const;

  void SetSceneBuilder(SceneBuilder b) { sceneBuilder_ = std::move(b); }
  // Loads a scene now (outside the frame: the first scene of a run); false with a message.
  bool LoadSceneNow(int buildIndex, std::string& error);
  // Loads a scene from an entry outside the build table (tests, demos); its build index reads -1.
  bool LoadSceneEntry(const BuildEntry& entry, int buildIndex, std::string& error);
  void RequestLoad(int buildIndex) { pendingLoad_ = buildIndex; }
  const SceneInfo& activeScene() const { return activeScene_; }

  // Roots of every loaded scene, persistent ones included, in creation order.
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // The first root (not hidden) with that name, or the object at a path "Root/Child".
  GameObject* FindPath(std::string_view path) const;
  // Every component alive, in creation order (null slots are removed at the end of the frame).
  const std::vector<Component*>& allComponents() const { return components_; }
  // Every live component of type T on an active object and enabled, in creation order.
  template <class T>
  std::vector<T*> ActiveComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && t->isActiveAndEnabled() && !t->destroying()) out.push_back(t);
    return out;
  }
  // The first of ActiveComponents<T>(), or null.
  template <class T>
  T* FirstActiveComponent() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && t->isActiveAndEnabled() && !t->destroying()) return t;
    return nullptr;
  }

  // While true, new objects and components get no Awake/OnEnable (a scene file being built).
  void SuspendCallbacks(bool s) { suspendCallbacks_ = s; }
  bool callbacksSuspended() const { return suspendCallbacks_; }
  // Wakes an object's subtree that was built with callbacks suspended.
  void WakeTree(GameObject* o);

  // Object life: see the free functions below.
  GameObject* NewObject(std::string name, GameObject* parent);
  void AttachComponent(GameObject* o, std::unique_ptr<Component> c);
  void MarkDestroy(GameObject* o, double delaySeconds);
  void MarkDestroy(Component* c, double delaySeconds);
  void MoveToParent(GameObject* o, GameObject* newParent);
  void Persist(GameObject* o);

  // Offers a back press to the active components on within's subtree (every one when null), the one
  // enabled last first, until one's OnBackButton takes it; false when none did.
  bool OfferBack(const GameObject* within);

  // Routines.
  void StartRoutine(Component* owner, Routine r);
  void StopRoutines(Component* owner);
  RoutineState* currentRoutine() const { return currentRoutine_; }
  size_t routineCount() const;

  // Activation bookkeeping (GameObject::SetActive, Component::SetEnabled).
  void ActivationChanged(GameObject* o);
  void EnabledChanged(Component* c);

  // Calls a hook, logging instead of letting an exception escape the frame.
  template <class F>
  void Guard(const char* what, Component* c, F&& f);

  // The hidden, persistent holder of prefab templates.
  GameObject* templateHolder();

  double scaledTime = 0, unscaledTime = 0;
  // Real seconds of the frame being run, after the 1/3 s clamp, at full precision (a recording keeps it
  // so that a replay takes exactly the same steps).
  double realFrameSeconds = 0;
  float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
  // While set (a full-screen advert covers the game), scaled time stands still whatever timeScale says,
  // and timeScale itself is left as the game set it, so play resumes exactly where it stopped.
  bool timeHeld = false;

private:
  friend class GameObject;
  friend struct RoutineState;
  void RunStart();
  void RaiseApplicationPause();
  void RaiseBack();
  void RunUpdate(bool late);
  void RunRoutines();
  void RunDestroys();
  void DeleteObject(GameObject* o);
  void DestroyTree(GameObject* o);
  void Awaken(GameObject* o);
  void Disable(GameObject* o);
  void UnloadScene();
  void Compact();
  // Drops a deleted component from the lists the frame walks (nulled, erased by Compact).
  void Forget(Component* c);

  std::vector<std::unique_ptr<Module>> modules_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> components_;
  // The components enabled (OnEnable called) and not yet started: Start is looked for only among these.
  std::vector<Component*> unstarted_;
  bool forgotten_ = false;  // a component was deleted since the last Compact
  // The components Update and LateUpdate walk, in components_'s order: all but those found to have
  // neither of their own (taken out at the next Compact once found).
  std::vector<Component*> updating_;
  bool prune_ = false;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double at;
  };
  std::vector<PendingDestroy> destroys_;
  SceneBuilder sceneBuilder_;
  SceneInfo activeScene_;
  int pendingLoad_ = -1;
  long long frameCount_ = 0;
  unsigned long long nextSequence_ = 1;
  unsigned long long enableCounter_ = 0;
  double accumulator_ = 0;
  bool suspendCallbacks_ = false;
  bool inFrame_ = false;
  RoutineState* currentRoutine_ = nullptr;
  GameObject* templates_ = nullptr;
};

// Clones a template with its hierarchy and field values under parent (null: scene root), keeping the
// template's local pose; references into the template point at the clone's own objects.
GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);
// Clones the object of a component and returns the clone's matching component.
template <class T>
T* Instantiate(T* original, GameObject* parent = nullptr) {
  GameObject* c = Instantiate(original->gameObject(), parent);
  auto& src = original->gameObject()->components();
  for (size_t i = 0; i < src.size(); ++i)
    if (src[i].get() == original) return static_cast<T*>(c->components()[i].get());
  return nullptr;
}
// Destroys at the end of this frame, or after delaySeconds of scaled time.
void Destroy(GameObject* o, float delaySeconds = 0);
void Destroy(Component* c, float delaySeconds = 0);

}  // namespace jp
