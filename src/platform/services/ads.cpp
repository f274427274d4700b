/*
 * Keeps the advert subscriptions and passes each notice to the handlers whose kind and outcome
 * match; derived classes do the loading and showing and call Notify.
 */
#include "platform/services/ads.h"

#include <algorithm>

#include "platform/core/debug.h"

namespace jp {

std::string_view AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::RewardedInterstitial: return "rewarded_interstitial";
    case AdKind::Rewarded: return "rewarded";
  }
  return "unknown";
}

int AdService::Subscribe(AdKind kind, AdOutcome outcome, Handler handler) {
  JP_ASSERT(handler, "an advert subscription needs a handler");
  // Ids count up from 1 and are not reused, so an old id cannot remove a later subscription.
  subscriptions_.push_back({nextId_, kind, outcome, std::move(handler)});
  return nextId_++;
}

void AdService::Unsubscribe(int id) {
  std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

void AdService::Notify(const AdNotice& notice) {
  // Handlers may subscribe or unsubscribe while we go: work on a copy, and skip those removed.
  const std::vector<Subscription> current = subscriptions_;
  for (const Subscription& s : current) {
    // A subscription made by a handler during this loop is not in the copy, so it first hears the
    // next notice.
    if (s.kind != notice.kind || s.outcome != notice.outcome) continue;
    const bool live = std::any_of(subscriptions_.begin(), subscriptions_.end(),
                                  [&](const Subscription& x) { return x.id == s.id; });
    if (live) s.handler(notice);
  }
}

}  // namespace jp
