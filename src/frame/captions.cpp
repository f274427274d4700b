/*
 * Say fills and shows the strip through the one Instance and sets a deadline; Update hides it when
 * that passes.
 */
#include "frame/captions.h"

#include "audio/audio_manager.h"
#include "platform/core/time.h"
#include "text/set_text.h"

using namespace jp;

Ref<Captions> Captions::Instance;

void Captions::Reflect(Reflector& r) {
  r.Field("goCaption", goCaption);
  r.Field("txtCaption", txtCaption);
  r.Field("seconds", seconds);
}

void Captions::Awake() {
  if (!Instance) Instance = this;
}

// Only the holder clears Instance, so destroying a duplicate leaves the first in use.
void Captions::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

// A call during a caption replaces its text and starts the time afresh.
void Captions::Say(const std::string& textCode) {
  Captions* c = Instance.get();
  if (!c || !c->goCaption || !c->txtCaption) return;
  if (AudioManager::Instance && AudioManager::Instance->GetVolume()) return;
  c->txtCaption->textCode = textCode;
  c->txtCaption->textChanged = false;  // looked up again on its next frame
  c->goCaption->SetActive(true);
  c->hideAt_ = Time::unscaledTimeAsDouble() + c->seconds;
}

// A negative hideAt_ means no hiding is due.
void Captions::Update() {
  if (hideAt_ < 0 || Time::unscaledTimeAsDouble() < hideAt_) return;
  hideAt_ = -1;
  SetActiveIfAlive(goCaption, false);
}
