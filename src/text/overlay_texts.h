#pragma once
// Gives the house adverts, the banner and the saved-game notice their words in the current language
// (text codes "ov_" + the overlay's key), again whenever the language changes.
#include "platform/core/engine.h"
#include "text/texts.h"

class HouseOverlayTexts : public jp::Component {
public:
  void Update() override;

private:
  bool given_ = false;
  Texts::LanguageCode language_ = Texts::EN;
};
