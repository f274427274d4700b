/*
 * Runs the panel shown when lives run out: it refills them, stores the new count and closes itself
 * after an exit animation. While enabled it listens for the outcome of rewarded adverts, and a
 * completed one leads to RecargarVidas.
 */
#include "frame/out_of_lives_panel.h"

#include "frame/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/services/services.h"

using namespace jp;

void Ctrl_SinVidas::Reflect(Reflector& r) {
  r.Handler("ClickCerrar", [this] { ClickCerrar(); });
  r.Handler("ClickVerAnuncio", [this] { ClickVerAnuncio(); });
}

void Ctrl_SinVidas::OnEnable() {
  if (!Services::IsSetUp()) return;
  subCompleted_ = Services::Ads().Subscribe(AdKind::Rewarded, AdOutcome::Completed,
                                            [this](const AdNotice&) { RewardedAdCompletedHandler(); });
  subSkipped_ = Services::Ads().Subscribe(AdKind::Rewarded, AdOutcome::Skipped,
                                          [this](const AdNotice&) { RewardedAdSkippedHandler(); });
}

// Mirrors OnEnable, so no callback holding this pointer stays subscribed while the panel is off.
void Ctrl_SinVidas::OnDisable() {
  if (!Services::IsSetUp()) return;
  Services::Ads().Unsubscribe(subCompleted_);
  Services::Ads().Unsubscribe(subSkipped_);
}

void Ctrl_SinVidas::RecargarVidas() {
  if (GameManager* gm = GameManager::Instance.get()) {
    // Assigns the maximum instead of adding to the count, so a repeated refill cannot exceed it;
    // the value is then saved under its own key.
    gm->numVidas = gm->numMaxVidas;
    gm->SetValorGuardado(GameManager::sNumVidas, gm->numVidas);
  }
  SetTriggerOn(gameObject(), "out");
  StartRoutine(EsperarCerrar());
}

void Ctrl_SinVidas::ClickVerAnuncio() {
  RecargarVidas();
  if (Services::Ads().IsReady(AdKind::Rewarded)) Services::Ads().Show(AdKind::Rewarded);
}

void Ctrl_SinVidas::RewardedAdCompletedHandler() {
  Debug::Log("Rewarded ad has completed. The user should be rewarded now.");
  RecargarVidas();
}

void Ctrl_SinVidas::RewardedAdSkippedHandler() {
  Debug::Log("Rewarded ad was skipped. The user should NOT be rewarded.");
}

void Ctrl_SinVidas::ClickCerrar() {
  SetTriggerOn(gameObject(), "out");
  StartRoutine(EsperarCerrar());
}

Routine Ctrl_SinVidas::EsperarCerrar() {
  // Leaves the object active for 0.7 s, because switching it off at once would cut the "out"
  // animation short.
  co_await WaitForSeconds{0.7f};
  gameObject()->SetActive(false);
}
