/*
 * Drives the frame and the life of objects: creating, waking, disabling, destroying, cloning and
 * replacing them on a scene load. Frame calls the passes in a fixed order and leaves requested
 * destroys and loads to its end. The passes walk lists of raw component pointers by index; Forget
 * nulls the slots of a deleted component and Compact removes them later, so positions hold while
 * hooks run. Trees are built with callbacks suspended and then woken in one go, and flags on each
 * component keep Awake and Start from running twice and pair OnEnable with OnDisable.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/core/engine_detail.h"
#include "platform/core/input.h"
#include "platform/core/reflect.h"
#include "platform/core/registry.h"
#include "platform/core/routine_state.h"
#include "platform/core/time.h"

namespace jp {
using engine_detail::kTimeSlack;
using engine_detail::TypeNameOf;

namespace {
Engine* g_engine = nullptr;
constexpr double kFixedStep = 0.02;
// Caps physics at 8 * 0.02 = 0.16 s per frame. A frame of 1/3 s at scale 1 has 16 steps due: 8
// run, and the 0.173 s left over is cut to 0.02.
constexpr int kMaxStepsPerFrame = 8;
constexpr double kMaxFrame = 1.0 / 3.0;

// Maps an original object or component to its clone while fields are copied. A pointer to
// something outside the cloned tree has no pair and is returned unchanged, so the clone shares it.
class MapContext : public CloneContext {
public:
  std::vector<std::pair<Object*, Object*>> pairs;
  Object* Remap(Object* o) const override {
    for (auto& [from, to] : pairs)
      if (from == o) return to;
    return o;
  }
};
}  // namespace

const char* engine_detail::TypeNameOf(Component* c) {
  const std::string* n = Components().NameOf(*c);
  return n ? n->c_str() : "component";
}

// Keeps one failing hook from ending the walk that called it. Callers set the flags for Awake,
// Start, OnEnable and OnDisable before calling, so a hook that throws counts as delivered and is
// not tried again.
template <class F>
void Engine::Guard(const char* what, Component* c, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("exception in ") + TypeNameOf(c) + "." + what + " on \"" +
                    (c->gameObject() ? c->gameObject()->Path() : "?") + "\": " + e.what());
  } catch (...) {
    Debug::LogError(std::string("unknown exception in ") + TypeNameOf(c) + "." + what);
  }
}

Engine::Engine() {
  JP_ASSERT(g_engine == nullptr, "only one Engine may exist at a time");
  g_engine = this;
  // The listeners and the input state live outside the engine, so what an earlier one left is
  // cleared here.
  SceneManager::sceneLoaded().Clear();
  Input::Reset();
}

Engine::~Engine() {
  inFrame_ = true;  // no further loads
  // Objects go first: their OnDisable/OnDestroy may still talk to the modules.
  while (!roots_.empty()) {
    // Taken from the back, last created first. DeleteObject removes the root from roots_, which is
    // what ends this loop.
    GameObject* r = roots_.back().get();
    DestroyTree(r);
    DeleteObject(r);
  }
  templates_ = nullptr;
  for (auto& s : routines_)
    if (!s->done && s->root) s->root.destroy();
  // Routines go before the modules, which are then destroyed in reverse order of being added, so a
  // later module can still use an earlier one while it goes.
  routines_.clear();
  while (!modules_.empty()) modules_.pop_back();
  SceneManager::sceneLoaded().Clear();
  g_engine = nullptr;
}

Engine& Engine::Get() {
  JP_ASSERT(g_engine != nullptr, "no Engine exists");
  return *g_engine;
}
bool Engine::Exists() { return g_engine != nullptr; }

void Engine::Frame(double realSeconds) {
  inFrame_ = true;
  ++frameCount_;
  Input::BeginFrame();
  for (auto& m : modules_) m->PollInput();
  RaiseApplicationPause();

  // A stall of 2 s counts as 1/3 s and a negative time as 0. The unscaled clock advances by this
  // clamped value too.
  double real = std::clamp(realSeconds, 0.0, kMaxFrame);
  realFrameSeconds = real;
  unscaledDeltaTime = float(real);
  unscaledTime += real;
  const double scale = timeHeld ? 0.0 : double(timeScale);
  deltaTime = float(real * scale);
  scaledTime += real * scale;

  // At scale 0 the accumulator is left alone, so a part of a step gathered before a pause still
  // counts afterwards.
  if (scale > 0) {
    accumulator_ += real * scale;
    int steps = 0;
    // At scale 1 a frame of 0.05 s on an empty accumulator runs two steps and leaves 0.01 for the
    // next frame. The slack lets a step run when rounding leaves the sum a hair under 0.02.
    while (accumulator_ >= kFixedStep - kTimeSlack && steps < kMaxStepsPerFrame) {
      for (auto& m : modules_) m->FixedStep(float(kFixedStep));
      accumulator_ -= kFixedStep;
      ++steps;
    }
    // A long stall does not make the world catch up in a burst.
    if (accumulator_ > kFixedStep) accumulator_ = kFixedStep;
  }

  RunStart();

  if (Input::GetMouseButtonDown()) {
    for (Module* m : ModulesByPressPriority())
      if (m->HandlePress(Input::pressPosition())) break;
  }
  if (Input::GetBackDown()) RaiseBack();

  RunUpdate(false);
  RunRoutines();
  RunUpdate(true);
  RunDestroys();
  Compact();
  if (pendingLoad_ >= 0) {
    // Cleared before loading, so a load requested by an Awake or a sceneLoaded listener of the new
    // scene stays pending for the next frame. Of several requests in one frame, the last wins.
    int idx = std::exchange(pendingLoad_, -1);
    std::string error;
    if (!LoadSceneNow(idx, error)) Debug::LogError(error);
  }
  for (auto& m : modules_) m->EndFrame();
  // A separate loop, so that all modules have finished EndFrame before the first one draws.
  for (auto& m : modules_) m->Render();
  inFrame_ = false;
}

void Engine::RunStart() {
  if (unstarted_.empty()) return;
  // In the components' own order, as a walk of them all would meet them.
  std::erase(unstarted_, nullptr);
  // The comparison reads through the pointers, so the nulls left by Forget had to go first.
  std::sort(unstarted_.begin(), unstarted_.end(),
            [](const Component* a, const Component* b) { return a->sequence_ < b->sequence_; });
  // A component enabled, disabled and enabled again before its Start is listed twice; sorting has
  // put the copies side by side.
  unstarted_.erase(std::unique(unstarted_.begin(), unstarted_.end()), unstarted_.end());
  // The count is fixed before the walk: components enabled by a Start are appended behind it and
  // wait for a later frame.
  size_t n = unstarted_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = unstarted_[i];
    if (!c || c->started_ || !c->awoken_ || !c->enabled_ || c->destroying_) continue;
    // A component enabled during this frame waits for the next one. One enabled at the end of
    // frame 5, as by a scene load, has enableFrame_ 5 and starts in frame 6.
    if (!c->owner_->activeInHierarchy_ || c->enableFrame_ >= frameCount_) continue;
    c->started_ = true;
    Guard("Start", c, [c] { c->Start(); });
  }
  // Those still inactive or disabled stay listed and are looked at again next frame.
  std::erase_if(unstarted_, [](const Component* c) { return !c || c->started_; });
}

void Engine::RunUpdate(bool late) {
  // Walked by index because a hook may add components and so move the vector's storage. Those
  // added are reached in this pass but skipped, as they have not started.
  for (size_t i = 0; i < updating_.size(); ++i) {
    Component* c = updating_[i];
    if (!c || (late ? c->emptyLateUpdate_ : c->emptyUpdate_)) continue;
    if (!c->started_ || !c->enabled_ || c->destroying_ || !c->owner_->activeInHierarchy_) continue;
    if (late)
      Guard("LateUpdate", c, [c] { c->LateUpdate(); });
    else
      Guard("Update", c, [c] { c->Update(); });
    // Only asks Compact to drop the component; erasing it here would shift the slots still to be
    // walked.
    if (c->emptyUpdate_ && c->emptyLateUpdate_) prune_ = true;
  }
}

// ---- objects ----

GameObject* Engine::NewObject(std::string name, GameObject* parent) {
  auto o = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = o.get();
  raw->parent_ = parent;
  // Under an inactive parent the object is inactive from the start, so components attached to it
  // get no Awake until it is activated.
  raw->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  if (parent)
    parent->children_.push_back(std::move(o));
  else
    roots_.push_back(std::move(o));
  return raw;
}

void Engine::AttachComponent(GameObject* o, std::unique_ptr<Component> c) {
  JP_ASSERT(c && !c->owner_, "AttachComponent takes a new component");
  Component* raw = c.get();
  raw->owner_ = o;
  // Numbers only rise, and RunStart sorts by them to call Start in creation order.
  raw->sequence_ = nextSequence_++;
  components_.push_back(raw);
  updating_.push_back(raw);
  o->components_.push_back(std::move(c));
  // Awaken makes these calls later, when the object is activated or its tree is woken.
  if (suspendCallbacks_ || !o->activeInHierarchy_) return;
  raw->awoken_ = true;
  Guard("Awake", raw, [raw] { raw->Awake(); });
  // Checked again after Awake, which may have disabled the component, deactivated its object or
  // already brought about OnEnable by switching enabled off and on.
  if (raw->enabled_ && o->activeInHierarchy_ && !raw->enabledCalled_ && !raw->destroying_) {
    raw->enabledCalled_ = true;
    raw->enableFrame_ = frameCount_;
    raw->enableOrder_ = ++enableCounter_;
    if (!raw->started_) unstarted_.push_back(raw);
    Guard("OnEnable", raw, [raw] { raw->OnEnable(); });
  }
}

// Wakes an object before its children, calling OnEnable right after each component's own Awake.
// Work already done is skipped by the flags, so a second call on the same tree only reaches what
// is new.
void Engine::Awaken(GameObject* o) {
  if (!o->activeInHierarchy_ || o->destroying_) return;
  // By index with the size read each time, since an Awake may add components to this same object,
  // and those must be met too.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->destroying_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      Guard("Awake", c, [c] { c->Awake(); });
    }
    if (c->enabled_ && !c->enabledCalled_ && o->activeInHierarchy_) {
      c->enabledCalled_ = true;
      c->enableFrame_ = frameCount_;
      c->enableOrder_ = ++enableCounter_;
      if (!c->started_) unstarted_.push_back(c);
      Guard("OnEnable", c, [c] { c->OnEnable(); });
    }
  }
  for (size_t i = 0; i < o->children_.size(); ++i) Awaken(o->children_[i].get());
}

void Engine::Disable(GameObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      Guard("OnDisable", c, [c] { c->OnDisable(); });
    }
    // Done even for a component that is itself disabled. EnabledChanged stops no routines, so they
    // end here with the object's deactivation, not with the component's disabling.
    StopRoutines(c);
  }
  for (size_t i = 0; i < o->children_.size(); ++i) Disable(o->children_[i].get());
}

void Engine::RaiseApplicationPause() {
  bool paused = false;
  if (!Application::TakeChange(paused)) return;
  for (auto& m : modules_) m->OnApplicationPause(paused);
  // By index: a listener may add objects; those get the notice when the next change comes.
  for (size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    if (c && !c->destroying_ && c->isActiveAndEnabled())
      Guard("OnApplicationPause", c, [c, paused] { c->OnApplicationPause(paused); });
  }
}

std::vector<Module*> Engine::ModulesByPressPriority() const {
  std::vector<Module*> order;
  for (auto& m : modules_) order.push_back(m.get());
  std::stable_sort(order.begin(), order.end(),
                   [](Module* a, Module* b) { return a->pressPriority() < b->pressPriority(); });
  return order;
}

std::optional<glm::vec2> Engine::ScreenPointOf(GameObject* o) const {
  for (Module* m : ModulesByPressPriority())
    if (auto p = m->ScreenPointOf(o)) return p;
  return std::nullopt;
}

void Engine::RaiseBack() {
  for (Module* m : ModulesByPressPriority())
    if (m->HandleBack()) return;
  OfferBack(nullptr);
}

bool Engine::OfferBack(const GameObject* within) {
  auto inside = [within](const GameObject* o) {
    if (!within) return true;
    for (; o; o = o->parent())
      if (o == within) return true;
    return false;
  };
  // The panel opened last is the one on top: it answers first.
  std::vector<Ref<Component>> listeners;
  // The candidates are collected as Refs first, because a handler may destroy or disable others in
  // the list; each is checked again before it is asked.
  for (Component* c : components_)
    if (c && !c->destroying_ && c->isActiveAndEnabled() && inside(c->gameObject())) listeners.push_back(c);
  // The enable counter rises with each OnEnable: of two panels enabled as 3 and 7, the one with 7
  // is asked first.
  std::stable_sort(listeners.begin(), listeners.end(),
                   [](const Ref<Component>& a, const Ref<Component>& b) { return a->enableOrder_ > b->enableOrder_; });
  for (auto& ref : listeners) {
    Component* c = ref.get();
    if (!c || c->destroying_ || !c->isActiveAndEnabled()) continue;
    // Stays false when the handler throws, so the press passes on to the next listener.
    bool taken = false;
    Guard("OnBackButton", c, [c, &taken] { taken = c->OnBackButton(); });
    if (taken) return true;
  }
  return false;
}

void Engine::WakeTree(GameObject* o) {
  if (!suspendCallbacks_) Awaken(o);
}

// Expects activeInHierarchy_ to be up to date already. While callbacks are suspended nothing
// happens here, and WakeTree must follow.
void Engine::ActivationChanged(GameObject* o) {
  if (suspendCallbacks_) return;
  if (o->activeInHierarchy_)
    Awaken(o);
  else
    Disable(o);
}

void Engine::EnabledChanged(Component* c) {
  if (suspendCallbacks_ || !c->owner_->activeInHierarchy_ || c->destroying_) return;
  if (c->enabled_ && !c->enabledCalled_) {
    // Reached when, for example, an earlier component's Awake enables this one before Awaken gets
    // to it; the flag makes Awaken skip the second Awake.
    if (!c->awoken_) {
      c->awoken_ = true;
      Guard("Awake", c, [c] { c->Awake(); });
    }
    c->enabledCalled_ = true;
    c->enableFrame_ = frameCount_;
    c->enableOrder_ = ++enableCounter_;
    if (!c->started_) unstarted_.push_back(c);
    Guard("OnEnable", c, [c] { c->OnEnable(); });
  } else if (!c->enabled_ && c->enabledCalled_) {
    c->enabledCalled_ = false;
    Guard("OnDisable", c, [c] { c->OnDisable(); });
  }
}

void Engine::MarkDestroy(GameObject* o, double delay) {
  if (!o) return;
  // The time is -1 for the end of this frame, otherwise a point in scaled time: a delay of 2 asked
  // for at 10 falls due at 12, and does not come nearer while the time scale is 0.
  destroys_.push_back({Ref<GameObject>(o), Ref<Component>(), delay > 0 ? scaledTime + delay : -1.0});
}
void Engine::MarkDestroy(Component* c, double delay) {
  if (!c) return;
  destroys_.push_back({Ref<GameObject>(), Ref<Component>(c), delay > 0 ? scaledTime + delay : -1.0});
}

void Engine::RunDestroys() {
  for (size_t i = 0; i < destroys_.size(); ++i) {
    // A copy, because hooks may call Destroy and grow the vector. An undelayed destroy added that
    // way is still handled in this pass, as the size is read again each turn.
    auto d = destroys_[i];
    if (d.at >= 0 && scaledTime + kTimeSlack < d.at) continue;
    // Marked by index before the hooks run, so the final sweep removes the entry whichever way
    // this turn ends.
    destroys_[i].at = -2;  // handled
    if (GameObject* o = d.object.get()) {
      if (o->destroying_) continue;
      DestroyTree(o);
      DeleteObject(o);
    } else if (Component* c = d.component.get()) {
      if (c->destroying_) continue;
      c->destroying_ = true;
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        Guard("OnDisable", c, [c] { c->OnDisable(); });
      }
      StopRoutines(c);
      if (c->awoken_) Guard("OnDestroy", c, [c] { c->OnDestroy(); });
      auto& list = c->owner_->components_;
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
          // Forget has to come before the erase, which deletes the component; otherwise the
          // frame's lists would keep a dangling pointer.
          Forget(c);
          list.erase(it);
          break;
        }
      }
    }
  }
  std::erase_if(destroys_, [](const PendingDestroy& d) {
    return d.at == -2 || (!d.object && !d.component);
  });
}

// Runs the closing hooks of a whole subtree but deletes nothing; DeleteObject does that
// afterwards. The tree is marked as destroying first, then OnDisable goes through all of it before
// the first OnDestroy.
void Engine::DestroyTree(GameObject* o) {
  std::vector<GameObject*> all;
  std::vector<GameObject*> stack{o};
  while (!stack.empty()) {
    GameObject* x = stack.back();
    stack.pop_back();
    x->destroying_ = true;
    all.push_back(x);
    for (auto& ch : x->children_) stack.push_back(ch.get());
  }
  Disable(o);
  for (GameObject* x : all)
    for (size_t i = 0; i < x->components_.size(); ++i) {
      Component* c = x->components_[i].get();
      c->destroying_ = true;
      // A component that never woke gets no OnDestroy.
      if (c->awoken_) Guard("OnDestroy", c, [c] { c->OnDestroy(); });
    }
}

// Frees an object and its subtree without calling component hooks. Modules are told and the
// component lists cleared of the whole subtree first, while its objects still exist.
void Engine::DeleteObject(GameObject* o) {
  std::vector<GameObject*> stack{o};
  while (!stack.empty()) {
    GameObject* x = stack.back();
    stack.pop_back();
    for (auto& m : modules_) m->OnObjectDeleted(x);
    for (auto& c : x->components_) Forget(c.get());
    for (auto& ch : x->children_) stack.push_back(ch.get());
  }
  if (o == templates_) templates_ = nullptr;
  auto& list = o->parent_ ? o->parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == o) {
      list.erase(it);  // deletes o and its subtree
      return;
    }
}

// Must not run inside a walk of these lists, since it shifts their positions. Frame calls it after
// the destroys, and a scene load after its deletions.
void Engine::Compact() {
  if (forgotten_ || prune_)
    std::erase_if(updating_, [](const Component* c) { return !c || (c->emptyUpdate_ && c->emptyLateUpdate_); });
  prune_ = false;
  if (!forgotten_) return;
  forgotten_ = false;
  std::erase(components_, nullptr);
  std::erase(unstarted_, nullptr);
}

void Engine::Forget(Component* c) {
  forgotten_ = true;
  std::replace(updating_.begin(), updating_.end(), c, static_cast<Component*>(nullptr));
  std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
  std::replace(unstarted_.begin(), unstarted_.end(), c, static_cast<Component*>(nullptr));
}

void Engine::MoveToParent(GameObject* o, GameObject* newParent) {
  if (o->parent_ == newParent) return;
  // Climbs from the new parent to its root; meeting o there would mean a cycle of ownership.
  for (GameObject* p = newParent; p; p = p->parent_)
    JP_ASSERT(p != o, "an object cannot become a child of itself or of its own descendant");
  auto& from = o->parent_ ? o->parent_->children_ : roots_;
  std::unique_ptr<GameObject> owned;
  for (auto it = from.begin(); it != from.end(); ++it)
    if (it->get() == o) {
      // Ownership is moved out before the slot is erased, or the erase would delete the object.
      owned = std::move(*it);
      from.erase(it);
      break;
    }
  JP_ASSERT(owned != nullptr, "object not found under its parent");
  o->parent_ = newParent;
  if (newParent)
    newParent->children_.push_back(std::move(owned));
  else
    roots_.push_back(std::move(owned));
  bool was = o->activeInHierarchy_;
  o->UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
  // Hooks run only when the effective state changed: an active object moved under an inactive
  // parent is disabled, one moved between two active parents hears nothing.
  if (was != o->activeInHierarchy_) ActivationChanged(o);
}

// The flag goes on the root because a scene load looks at roots alone; the whole tree around o
// survives with it.
void Engine::Persist(GameObject* o) { o->Root()->persistent_ = true; }

GameObject* Engine::templateHolder() {
  if (!templates_) {
    templates_ = NewObject("__templates", nullptr);
    // The fields are set directly, so no hooks run. Being inactive keeps templates below it from
    // waking, hidden_ keeps FindPath from entering it, and persistent_ lets it outlive scene
    // loads.
    templates_->activeSelf_ = false;
    templates_->activeInHierarchy_ = false;
    templates_->hidden_ = true;
    templates_->persistent_ = true;
  }
  return templates_;
}

GameObject* Engine::FindPath(std::string_view path) const {
  if (!path.empty() && path.front() == '#') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    // For "#Menu/Panel/Button" the head is "Menu" and Find gets "Panel/Button". If that root lacks
    // the path, later roots of the same name are tried.
    if (r->hidden_ || r->destroying_ || r->name_ != head) continue;
    if (slash == std::string_view::npos) return r.get();
    if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

// ---- scenes ----

bool Engine::LoadSceneNow(int idx, std::string& error) {
  const auto& table = SceneManager::BuildTable();
  if (idx < 0 || idx >= int(table.size())) {
    error = "LoadScene: no scene at build index " + std::to_string(idx);
    return false;
  }
  if (table[idx].file.empty()) {
    error = "LoadScene: scene \"" + table[idx].name + "\" has not shipped";
    return false;
  }
  return LoadSceneEntry(table[idx], idx, error);
}

bool Engine::LoadSceneEntry(const BuildEntry& entry, int idx, std::string& error) {
  JP_ASSERT(bool(sceneBuilder_), "no scene builder set");
  // New roots are appended, so those from this position on belong to the scene being built, except
  // a template holder first created meanwhile.
  size_t mark = roots_.size();
  bool wasSuspended = suspendCallbacks_;
  suspendCallbacks_ = true;
  bool ok = sceneBuilder_(entry, error);
  suspendCallbacks_ = wasSuspended;
  std::vector<GameObject*> built;
  for (size_t i = mark; i < roots_.size(); ++i)
    if (roots_[i].get() != templates_) built.push_back(roots_[i].get());
  // Nothing built here has woken, so it is deleted without hooks, and the old scene stays as it
  // was.
  if (!ok) {
    for (GameObject* r : built) {
      r->destroying_ = true;
      DeleteObject(r);
    }
    Compact();
    return false;
  }
  // The old scene goes only once the new one was built without fault.
  std::vector<GameObject*> old;
  for (size_t i = 0; i < mark; ++i)
    if (!roots_[i]->persistent_) old.push_back(roots_[i].get());
  // Two loops, so that an OnDestroy may still reach objects under the other old roots.
  for (GameObject* r : old) DestroyTree(r);
  for (GameObject* r : old) DeleteObject(r);
  Compact();
  // Set before waking, so an Awake in the new scene already reads it as the active one.
  activeScene_ = {entry.name, idx};
  for (GameObject* r : built) Awaken(r);
  // Listeners run after Awake and OnEnable but before Start, which comes with the next frame.
  SceneManager::sceneLoaded().Invoke(activeScene_);
  return true;
}

// ---- cloning ----

static GameObject* CloneTree(Engine& e, GameObject* src, GameObject* parent, MapContext& map,
                             std::vector<std::pair<Component*, Component*>>& comps) {
  GameObject* c = e.NewObject(src->name(), parent);
  c->SetTag(src->tag());
  c->transform().SetLocalPosition(src->transform().localPosition());
  c->transform().SetLocalRotation(src->transform().localRotation());
  c->transform().SetLocalScale(src->transform().localScale());
  if (!src->activeSelf()) c->SetActive(false);
  map.pairs.push_back({src, c});
  for (auto& sc : src->components()) {
    auto nc = Components().CreateLike(*sc);
    Component* raw = nc.get();
    // Set before attaching, while the component has no owner yet. Components are added in the
    // source's order, which the component form of Instantiate relies on to find its match by
    // index.
    raw->SetEnabled(sc->enabled());
    e.AttachComponent(c, std::move(nc));
    map.pairs.push_back({sc.get(), raw});
    comps.push_back({sc.get(), raw});
  }
  for (size_t i = 0; i < src->children().size(); ++i) CloneTree(e, src->children()[i].get(), c, map, comps);
  return c;
}

GameObject* Instantiate(GameObject* original, GameObject* parent) {
  JP_ASSERT(original != nullptr, "Instantiate of a null template");
  Engine& e = Engine::Get();
  bool was = e.callbacksSuspended();
  e.SuspendCallbacks(true);
  MapContext map;
  std::vector<std::pair<Component*, Component*>> comps;
  GameObject* clone = CloneTree(e, original, parent, map, comps);
  // Fields are copied only once the whole tree exists; a reference to an object cloned later would
  // otherwise find no pair and keep pointing into the template.
  for (auto& [s, d] : comps) CopyFields(*s, *d, map);
  e.SuspendCallbacks(was);
  // Does nothing if the caller had callbacks suspended already; waking is then left to that
  // caller.
  e.WakeTree(clone);
  return clone;
}

GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent) {
  Engine& e = Engine::Get();
  bool was = e.callbacksSuspended();
  // Makes the inner call build without waking, so that Awake and OnEnable already see the final
  // position and rotation.
  e.SuspendCallbacks(true);
  GameObject* clone = Instantiate(original, parent);
  clone->transform().SetPositionAndRotation(position, rotation);
  e.SuspendCallbacks(was);
  e.WakeTree(clone);
  return clone;
}

void Destroy(GameObject* o, float delay) { Engine::Get().MarkDestroy(o, delay); }
void Destroy(Component* c, float delay) { Engine::Get().MarkDestroy(c, delay); }

// ---- time ----

float Time::time() { return Engine::Exists() ? float(Engine::Get().scaledTime) : 0.0f; }
float Time::deltaTime() { return Engine::Exists() ? Engine::Get().deltaTime : 0.0f; }
float Time::unscaledTime() { return Engine::Exists() ? float(Engine::Get().unscaledTime) : 0.0f; }
float Time::unscaledDeltaTime() { return Engine::Exists() ? Engine::Get().unscaledDeltaTime : 0.0f; }
float Time::timeScale() { return Engine::Exists() ? Engine::Get().timeScale : 1.0f; }
// The getters fall back to defaults without an engine, but this asserts that one exists.
void Time::SetTimeScale(float s) {
  JP_ASSERT(s >= 0, "time scale must not be negative");
  Engine::Get().timeScale = s;
}
long long Time::frameCount() { return Engine::Exists() ? Engine::Get().frameCount() : 0; }
double Time::timeAsDouble() { return Engine::Exists() ? Engine::Get().scaledTime : 0.0; }
double Time::unscaledTimeAsDouble() { return Engine::Exists() ? Engine::Get().unscaledTime : 0.0; }
// Turns the real age of an input into a scaled time within the current frame. With scaledTime 10,
// a real frame of 0.02 s and a deltaTime of 0.01, an age of 0.005 gives 10 - 0.01 * 0.25 = 9.9975.
// An older input is held at the frame's beginning.
double Time::timeOfInput(double age) {
  if (!Engine::Exists()) return 0.0;
  const Engine& e = Engine::Get();
  if (age <= 0 || e.realFrameSeconds <= 0) return e.scaledTime;
  return e.scaledTime - double(e.deltaTime) * std::min(age / e.realFrameSeconds, 1.0);
}

}  // namespace jp
