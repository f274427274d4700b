/*
 * Polls each frame, but copies texts only once a table holder exists, and after that only on a
 * language change.
 */
#include "text/overlay_texts.h"

#include "platform/overlay/house_overlay.h"
#include "text/current_texts.h"
#include "text/game_texts_container.h"

void HouseOverlayTexts::Update() {
  const GameTextsContainer* holder = Texts::CurrentTable();
  if (!holder || (given_ && Texts::CurrentLanguage() == language_)) return;
  language_ = Texts::CurrentLanguage();
  given_ = true;
  const Texts::Texts& table = holder->texts_;
  auto codes = table.Codes();
  // GetText would return "ov_... Key Not Found" for an absent code, so such keys are skipped.
  for (const std::string& key : jp::OverlayTextKeys())
    if (codes.count("ov_" + key)) jp::SetOverlayText(key, table.GetText(language_, "ov_" + key));
}
