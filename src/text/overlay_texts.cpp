#include "text/overlay_texts.h"

#include "frame/game_manager.h"
#include "platform/overlay/house_overlay.h"
#include "text/game_texts_container.h"

void HouseOverlayTexts::Update() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->textsContainer_ || (given_ && gm->language_ == language_)) return;
  language_ = gm->language_;
  given_ = true;
  const Texts::Texts& table = gm->textsContainer_->texts_;
  auto codes = table.Codes();
  for (const std::string& key : jp::OverlayTextKeys())
    if (codes.count("ov_" + key)) jp::SetOverlayText(key, table.GetText(language_, "ov_" + key));
}
