/*
 * Passes game events to analytics and brings the remote configuration up to date, both held back
 * until one dependency check succeeds. Awake registers the front, Start launches the check for the
 * first front only, and the worker's completion marks it ready and replays the queue through the
 * same FirebaseEvent overloads that filled it. For the remote configuration that completion only
 * raises a flag; the next Update picks it up and runs defaults, fetch and activation in turn. The
 * gate's lock covers the ready flag and the queue.
 */
#include "services/firebase_manager.h"

#include <chrono>

#include "platform/core/debug.h"
#include "platform/services/services.h"
#include "services/web_addresses.h"

using namespace jp;

Ref<FirebaseManager> FirebaseManager::Instance;

namespace {
// The game manager's DebugPrint writes to the debug log; the worker thread must not reach scene objects,
// so the front writes there itself.
void Print(const std::string& line) { Debug::Log(line); }
}  // namespace

void FirebaseManager::Reflect(Reflector& r) { r.Field("USE_SELECT_CONTENT_EVENTS", USE_SELECT_CONTENT_EVENTS); }

void FirebaseManager::Awake() {
  if (!Instance) Instance = this;
  std::lock_guard lock(gate_->lock);
  gate_->front = this;
}

void FirebaseManager::Start() {
  // A copy on a later scene's services object is on its way out: one check per run.
  if (Instance.get() == this) InitFirebaseSDK();
}

void FirebaseManager::OnDestroy() {
  {
    // If the check's completion is running, this waits for it to finish; a completion that comes
    // later finds null and does nothing.
    std::lock_guard lock(gate_->lock);
    gate_->front = nullptr;
  }
  if (Instance.get() == this) Instance = nullptr;
}

void FirebaseManager::InitFirebaseSDK() {
  if (!Services::IsSetUp()) {
    Debug::LogWarning("FirebaseManager: no outside services, events stay queued");
    return;
  }
  // The callback holds the gate by shared pointer instead of capturing this, so the lock still
  // exists when the check ends after the front is destroyed.
  Services::Analytics().CheckDependencies([gate = gate_](DependencyStatus status) {
    std::lock_guard lock(gate->lock);
    if (gate->front) gate->front->DependenciesChecked(status);
  });
}

void FirebaseManager::DependenciesChecked(DependencyStatus status) {
  const std::string name(DependencyStatusName(status));
  if (status != DependencyStatus::Available) {
    Debug::LogError("Could not resolve all Firebase dependencies: " + name);
    Print("Could not resolve all Firebase dependencies: " + name);
    isFirebaseReady_ = false;
    return;
  }
  remoteConfigDue_ = true;
  // Must be set before the replay: FirebaseEvent would otherwise append each record to eventList
  // again while the loop iterates over it, which can invalidate the loop's iterators.
  isFirebaseReady_ = true;
  Print("Firebase correctly initialized: " + name);
  if (!eventList.empty()) {
    for (const QueuedEvent& e : eventList) FirebaseEvent(e);
    eventList.clear();
  }
}

void FirebaseManager::Update() {
  // The exchange reads and clears the flag in one step, so one successful check starts the remote
  // configuration once.
  if (remoteConfigDue_.exchange(false)) IniciarRemoteConfig();
}

bool FirebaseManager::IsFireBaseReady() const {
  std::lock_guard lock(gate_->lock);
  return isFirebaseReady_;
}

void FirebaseManager::FirebaseEvent(const std::string& eventName, const std::string& eventValue) {
  std::lock_guard lock(gate_->lock);
  Print("Enviando Evento Firebase: '" + eventName + ", " + eventValue + "'");
  if (isFirebaseReady_) {
    // For "GDPR" with "Aceptar", true sends the select-content event carrying GDPR = Aceptar, and
    // false sends a bare event named GDPR_Aceptar.
    if (USE_SELECT_CONTENT_EVENTS)
      Services::Analytics().LogEvent(AnalyticsService::SelectContentEventName(), eventName, eventValue);
    else
      Services::Analytics().LogEvent(eventName + "_" + eventValue);
    Print("FIREBASE EVENT: ENVIADO");
    return;
  }
  Print("FIREBASE EVENT: NO ENVIADO (FIREBASE NO INICIALIZADO)");
  Print("FIREBASE: Guardando evento para enviar después");
  // The leading flag records which overload to replay through; the sending mode is not stored.
  eventList.emplace_back(true, eventName, eventValue);
}

void FirebaseManager::FirebaseEvent(const std::string& eventName) {
  std::lock_guard lock(gate_->lock);
  Print("Enviando Evento Firebase: '" + eventName + "'");
  if (isFirebaseReady_) {
    Services::Analytics().LogEvent(eventName);
    Print("FIREBASE EVENT: ENVIADO");
    return;
  }
  Print("FIREBASE EVENT: NO ENVIADO (FIREBASE NO INICIALIZADO)");
  Print("FIREBASE: Guardando evento para enviar después");
  eventList.emplace_back(false, eventName, std::string());
}

void FirebaseManager::FirebaseEvent(const QueuedEvent& eventFB) {
  if (eventFB.isSelectContent())
    FirebaseEvent(eventFB.GetStr1(), eventFB.GetStr2());
  else
    FirebaseEvent(eventFB.GetStr1());
}

void FirebaseManager::FirebaseEvent(const std::string& s1, const std::string& eventName, const std::string& eventValue) {
  std::lock_guard lock(gate_->lock);
  if (isFirebaseReady_) Services::Analytics().LogEvent(s1, eventName, eventValue);
}

void FirebaseManager::IniciarRemoteConfig() {
  const ConfigValues defaults = {
      {"cross_promo_img_android_2p", web_addresses::CrossPromoImage()},
      {"cross_promo_img_ios_2p", web_addresses::CrossPromoImage()},
      {"cross_promo_link_android_2p", web_addresses::CrossPromoAndroidStore()},
      {"cross_promo_link_ios_2p", web_addresses::CrossPromoIosStore()},
  };
  Ref<FirebaseManager> self(this);
  // The status is ignored: the fetch starts however setting the defaults ended. The Ref is tested
  // first because the front may be gone by then.
  Services::RemoteConfig().SetDefaults(defaults, [self](TaskStatus) {
    if (self) self->FetchDataAsync();
  });
}

void FirebaseManager::FetchDataAsync() {
  Ref<FirebaseManager> self(this);
  Services::RemoteConfig().Fetch(std::chrono::seconds(0), [self](TaskStatus task) {
    if (self) self->FetchComplete(task);
  });
}

void FirebaseManager::FetchComplete(TaskStatus task) {
  if (task == TaskStatus::Cancelled) {
    Print("Fetch canceled.");
  } else if (task == TaskStatus::Faulted) {
    Print("Fetch encountered an error.");
  } else {
    Print("Fetch completed successfully!");
    Services::RemoteConfig().Activate();
  }
}
