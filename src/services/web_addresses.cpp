/*
 * Turns the build's address macros into plain functions, so callers never name a macro, and stops
 * the build early when one of three checked macros is undefined.
 */
#include "services/web_addresses.h"

#if !defined(JP_TWITTER_URL) || !defined(JP_PRIVACY_POLICY_URL) || !defined(JP_CROSS_PROMO_IOS_URL)
#error "the web addresses are settings of the build (see the top CMakeLists.txt)"
#endif

namespace web_addresses {

const char* Twitter() { return JP_TWITTER_URL; }
const char* Instagram() { return JP_INSTAGRAM_URL; }
const char* Facebook() { return JP_FACEBOOK_URL; }
const char* MoreGames() { return JP_MORE_GAMES_URL; }
const char* Store() { return JP_STORE_URL; }
const char* PrivacyPolicyPage() { return JP_PRIVACY_POLICY_URL; }
const char* PrivacyPolicyLink() { return JP_PRIVACY_POLICY_LINK; }
const char* CrossPromoImage() { return JP_CROSS_PROMO_IMAGE_URL; }
const char* CrossPromoAndroidStore() { return JP_CROSS_PROMO_ANDROID_URL; }
const char* CrossPromoIosStore() { return JP_CROSS_PROMO_IOS_URL; }

// The three cross-promotion addresses are left out. A new page the game opens needs an entry here
// besides its function above.
std::vector<std::string> Openable() {
  return {Store(), Twitter(), Instagram(), Facebook(), MoreGames(), PrivacyPolicyPage(), PrivacyPolicyLink()};
}

}  // namespace web_addresses
