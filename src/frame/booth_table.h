#pragma once
// Every booth of the fair, once: its value of the `juego` enumeration, the name its saved keys carry,
// the build-table name and build index of its scene, and the card a house advert shows of it. The home
// menu, the booth frame, the end-of-game screen and the adverts read it from here; a test holds
// scenes/build.json and the home menu's buttons to it.
#include <span>
#include <string_view>
#include <vector>

#include "frame/game_manager.h"
#include "platform/overlay/house_overlay.h"

struct Booth {
  GameManager::juego juego;
  const char* savedName;  // the enumeration value's name ("dardos"), which the booth's saved keys carry
  const char* scene;      // build-table name of its scene ("Dardos")
  int buildIndex;         // the scene's place in scenes/build.json
  const char* cardName;   // the house advert's card, in English (the text table has "ov_name_<juego>")
  const char* cardTagline;
  const char* cardArt;    // file under assets/sprites/ads/
  unsigned cardDeep;      // 0xRRGGBB: backdrop and ribbon
  unsigned cardBright;    // 0xRRGGBB: sunburst and countdown ring
};

// Build-table names of the scenes that are not booths.
inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kHomeScene = "Jollyport";
inline constexpr const char* kClawScene = "Gancho";

// The booths in the order of the enumeration: Booths()[j].juego == j.
std::span<const Booth> Booths();
// The booth of an enumeration value; null for any other value.
const Booth* BoothOf(int juego);
// The house advert's cards, one per booth in the order of the enumeration.
std::vector<jp::AdvertCard> BoothAdvertCards();
