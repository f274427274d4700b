#include "frame/quit_question.h"

#include "audio/audio_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/application.h"
#include "platform/core/debug.h"

using namespace jp;

namespace {
void Click() {
  if (AudioManager* am = AudioManager::Instance.get()) am->PlayClick(1);
}
}  // namespace

void QuitQuestion::Reflect(Reflector& r) {
  r.Field("goPanel", goPanel);
  r.Handler("ClickLeave", [this] { ClickLeave(); });
  r.Handler("ClickStay", [this] { ClickStay(); });
}

bool QuitQuestion::OnBackButton() {
  if (!goPanel) return false;
  // While open (or closing) the question's own Not now answers; this only opens it.
  if (!goPanel->activeSelf()) {
    Click();
    goPanel->SetActive(true);
  }
  return true;
}

void QuitQuestion::ClickLeave() {
  Click();
  Debug::Log("the player left from the home menu");
  Application::Quit();
}

void QuitQuestion::ClickStay() {
  Click();
  if (!goPanel) return;
  if (auto* a = goPanel->GetComponent<Animator>()) a->SetTrigger("out");
  StartRoutine(CloseLater());
}

Routine QuitQuestion::CloseLater() {
  co_await WaitForSeconds{0.5f};
  if (goPanel) goPanel->SetActive(false);
}
