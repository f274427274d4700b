/*
 * Opens and closes the question that guards leaving the program. Back activates the panel, one
 * button quits, and the other plays "out" before a delayed close.
 */
#include "frame/quit_question.h"

#include "audio/audio_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/application.h"
#include "platform/core/debug.h"

using namespace jp;

void QuitQuestion::Reflect(Reflector& r) {
  r.Field("goPanel", goPanel);
  r.Handler("ClickLeave", [this] { ClickLeave(); });
  r.Handler("ClickStay", [this] { ClickStay(); });
}

bool QuitQuestion::OnBackButton() {
  if (!goPanel) return false;
  // While open (or closing) the question's own Not now answers; this only opens it.
  if (!goPanel->activeSelf()) {
    AudioManager::Click();
    goPanel->SetActive(true);
  }
  // Reports the press as handled even when the panel was already open.
  return true;
}

void QuitQuestion::ClickLeave() {
  AudioManager::Click();
  Debug::Log("the player left from the home menu");
  Application::Quit();
}

void QuitQuestion::ClickStay() {
  AudioManager::Click();
  if (!goPanel) return;
  SetTriggerOn(goPanel.get(), "out");
  StartRoutine(CloseLater());
}

Routine QuitQuestion::CloseLater() {
  co_await WaitForSeconds{0.5f};
  // The panel may be destroyed during the wait, hence the check that it is still alive.
  SetActiveIfAlive(goPanel, false);
}
