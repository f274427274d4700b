/*
 * Runs an advert as a countdown: Show claims the single slot and loads the frame count, then Pump
 * counts it down and sends the notice.
 */
#include "platform/services/scripted_ads.h"

#include "platform/core/debug.h"

namespace jp {

bool ScriptedAds::IsReady(AdKind kind) const { return initialized_ && !showing_ && ready_[Index(kind)]; }

bool ScriptedAds::Show(AdKind kind) {
  if (!IsReady(kind)) return false;
  showing_ = true;
  current_ = kind;
  framesLeft_ = showFrames_;
  shown_.push_back(kind);
  return true;
}

void ScriptedAds::SetShowFrames(int frames) {
  JP_ASSERT(frames >= 1, "a scripted advert lasts at least one frame");
  showFrames_ = frames;
}

void ScriptedAds::Pump(double) {
  if (!showing_ || --framesLeft_ > 0) return;
  // Cleared before the notice, so IsShowing is already false inside it.
  showing_ = false;
  Notify({current_, outcome_[Index(current_)], "scripted", std::string(AdKindName(current_))});
}

}  // namespace jp
