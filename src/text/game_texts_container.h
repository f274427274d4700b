#pragma once
// Holds the text table for the whole run; loads the "Textos" resource when it wakes.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "text/texts.h"

class GameTextsContainer : public jp::Component {
public:
  Texts::Texts texts_;
  Texts::LanguageCode language_ = Texts::EN;  // current when the table was loaded; not read again

  // Reads and checks the shipped "Textos" text; false with a message naming file, line and rule.
  static bool LoadShipped(Texts::Texts& into, std::string& error);

  void Awake() override;
};
