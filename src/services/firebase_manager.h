#pragma once
// The game's front to the analytics and remote configuration services. At start it asks the services'
// runtime to check its dependencies; until that succeeds, events wait in a queue, and they are sent in
// order once it has. After a successful check the remote configuration defaults are set, then the
// current values fetched (never from the cache) and activated.
//
// The check completes on a worker thread while the main loop may be raising events: the ready flag,
// the queue and every send run under one lock, so no event is lost or sent twice.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/services/analytics.h"
#include "platform/services/remote_config.h"
#include "services/firebase_event.h"

class FirebaseManager : public jp::Component {
public:
  using QueuedEvent = ::FirebaseEvent;

  // The living front: the first one to wake; never replaced while it lives.
  static jp::Ref<FirebaseManager> Instance;

  // Name-and-value events go out as the select-content event with one parameter named after the event
  // (true), or as one parameterless event named "<name>_<value>" (false).
  bool USE_SELECT_CONTENT_EVENTS = true;

  // Sends a name-and-value event, or queues it while the service is not ready.
  void FirebaseEvent(const std::string& eventName, const std::string& eventValue);
  // Sends a name-only event, or queues it while the service is not ready.
  void FirebaseEvent(const std::string& eventName);
  // Sends a queued record through one of the two above (in the sending mode of now).
  void FirebaseEvent(const QueuedEvent& eventFB);
  // Sends event s1 with one parameter eventName = eventValue when ready; dropped otherwise, never queued.
  void FirebaseEvent(const std::string& s1, const std::string& eventName, const std::string& eventValue);

  // Sets the remote configuration defaults; their completion starts the fetch.
  void IniciarRemoteConfig();
  // Fetches the current values with a cache expiration of zero; its completion calls FetchComplete.
  void FetchDataAsync();
  // Logs how the fetch ended and, when it completed, activates the fetched values.
  void FetchComplete(jp::TaskStatus task);
  // Whether the dependency check has succeeded (any thread).
  bool IsFireBaseReady() const;

  void Reflect(jp::Reflector& r) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  // The lock and the front it guards; the worker's completion holds it too, so a front destroyed
  // while the check runs is never touched afterwards. Recursive: draining sends through FirebaseEvent.
  struct Gate {
    std::recursive_mutex lock;
    FirebaseManager* front = nullptr;
  };

  void InitFirebaseSDK();
  // The dependency check's completion (worker thread, under the gate's lock).
  void DependenciesChecked(jp::DependencyStatus status);

  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  bool isFirebaseReady_ = false;
  std::vector<QueuedEvent> eventList;
  // Set by the completion; the remote configuration belongs to the main loop and starts on its next Update.
  std::atomic<bool> remoteConfigDue_{false};
};
