/*
 * Binds each component class to the type name by which the registry knows it.
 */
#include "text/register.h"

#include "text/game_texts_container.h"
#include "text/overlay_texts.h"
#include "text/set_text.h"

void RegisterTextTypes(jp::ComponentRegistry& r) {
  r.Add<GameTextsContainer>("GameTextsContainer");
  r.Add<SetText>("SetText");
  r.Add<HouseOverlayTexts>("HouseOverlayTexts");
}
