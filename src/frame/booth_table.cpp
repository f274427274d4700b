/*
 * Keeps the booths in one compile-time table and serves it whole, by enumeration value, or
 * converted to advert cards. The lookup indexes the table directly instead of searching, which
 * holds only because the build checks that each row sits at its own value. The table has static
 * storage, so spans and pointers into it stay valid for the whole run.
 */
#include "frame/booth_table.h"

namespace {

// Adding a booth: a value of GameManager::juego, a row here, its scene in scenes/build.json at
// buildIndex, a button on the home menu and "ov_name_<i>"/"ov_tag_<i>" in assets/Textos.csv.
constexpr Booth kBooths[] = {
    {GameManager::dardos, "dardos", "Dardos", 2, "Darts & Balloons", "Pop every balloon on the board!", "darts.svg",
     0x4a1f7a, 0xffd23f},
    {GameManager::boxeo, "boxeo", "Boxing", 3, "Punch Machine", "How hard can you hit?", "punch.svg", 0x8e1616,
     0xffb238},
    {GameManager::skeeball, "skeeball", "Skeeball", 4, "Skee-Ball", "Roll it up the lane for the big score!",
     "skeeball.svg", 0x0b5a73, 0xffe066},
    {GameManager::disparo, "disparo", "Disparos", 5, "Shooting Gallery", "Knock down every duck!", "shooting.svg",
     0x1b3a8c, 0xffd23f},
    {GameManager::tarros, "tarros", "Tarros", 6, "Tin-Can Alley", "Topple the whole pyramid!", "tincans.svg",
     0x7a3510, 0xffe08a},
    {GameManager::portero, "portero", "Portero", 7, "Penalty Shoot-Out", "Beat the keeper, score the goal!",
     "penalty.svg", 0x17622c, 0xc8ff6a},
    {GameManager::camellos, "camellos", "camelRace01", 8, "Camel Race", "Race your camel to the finish line!",
     "camels.svg", 0xa8561a, 0xfff0b3},
    {GameManager::topos, "topos", "WachAMole", 9, "Whack-a-Mole", "Bop them before they hide!", "moles.svg",
     0xb0174f, 0xffe3f0},
};

// The last row must also be topos, so a table cut short fails the build. A row added after it
// fails too, until the name here becomes the new last value.
constexpr bool InEnumerationOrder() {
  for (int i = 0; i < int(std::size(kBooths)); ++i)
    if (kBooths[i].juego != i) return false;
  return kBooths[std::size(kBooths) - 1].juego == GameManager::topos;
}
static_assert(InEnumerationOrder(), "one row per value of GameManager::juego, in its order");

}  // namespace

std::span<const Booth> Booths() { return kBooths; }

// With eight rows, 7 gives the last booth, while -1 and 8 give null.
const Booth* BoothOf(int juego) {
  return (juego >= 0 && juego < int(std::size(kBooths))) ? &kBooths[juego] : nullptr;
}

// Builds a new list on every call, which the caller owns.
std::vector<jp::AdvertCard> BoothAdvertCards() {
  std::vector<jp::AdvertCard> cards;
  for (const Booth& b : kBooths)
    cards.push_back({b.cardName, b.cardTagline, b.cardArt, jp::Color::Hex(b.cardDeep), jp::Color::Hex(b.cardBright)});
  return cards;
}
