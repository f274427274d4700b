#pragma once
// Holds the text table for the whole run; loads the "Textos" resource when it wakes.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "text/texts.h"

class GameTextsContainer : public jp::Component {
public:
  Texts::Texts texts_;
  Texts::LanguageCode language_ = Texts::EN;  // current when the table was loaded; not read again

  // Reads and checks the shipped "Textos" text, which must have a column for every language the player
  // can choose; false with a message naming file, line and rule.
  static bool LoadShipped(Texts::Texts& into, std::string& error);
  // Hands a table the program has already read and checked to the first holder that wakes, so the file
  // is read once a run. Forget drops one no holder took.
  static void UseLoaded(Texts::Texts table);
  static void Forget();

  // The surviving holder takes the table handed over, or reads the file; a copy that is about to be
  // destroyed with its second game manager reads nothing.
  void Awake() override;
};
