#pragma once
// The web addresses of the build (CMake cache settings): the only pages the game ever opens, and the
// defaults of the cross-promotion.
#include <string>
#include <vector>

namespace web_addresses {

// The studio's pages and its developer page in the store (the settings panel's links).
const char* Twitter();
const char* Instagram();
const char* Facebook();
const char* MoreGames();
// The game's own store page (the rating action when the rating prompt is off).
const char* Store();
// The privacy policy page opened from the consent window, and the form of it written into the
// consent text's link.
const char* PrivacyPolicyPage();
const char* PrivacyPolicyLink();
// Remote configuration defaults of the cross-promotion: its picture and the promoted game's pages.
const char* CrossPromoImage();
const char* CrossPromoAndroidStore();
const char* CrossPromoIosStore();

// Every address the game may open, for the application's allowed list.
std::vector<std::string> Openable();

}  // namespace web_addresses
