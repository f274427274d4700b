#pragma once
// The language of every text on screen and the table its texts come from, for the whole run. The game
// manager sets them (it holds the player's choice); labels and pop-ups only read them here.
#include <string>

#include "platform/core/component.h"
#include "text/texts.h"

class GameTextsContainer;

namespace Texts {

// The owner (the surviving game manager) and the holder of the table it names. Neither is owned: each
// reads as gone once destroyed. Labels look nothing up while no owner stands.
void Attach(jp::Component& owner, jp::Ref<GameTextsContainer> table);
// Whether an owner stands.
bool Attached();
// The language of all text on screen (EN until the owner sets it).
LanguageCode CurrentLanguage();
void SetCurrentLanguage(LanguageCode language);
// The holder of the table in use; null while no owner stands or it named none.
GameTextsContainer* CurrentTable();
// The text of a code in the current language (Texts::GetText); "<code> Key Not Found" without a table.
std::string Lookup(const std::string& textCode);

// A field that reads and writes the current language, for the owner that keeps it as a member.
struct CurrentLanguageField {
  operator LanguageCode() const { return CurrentLanguage(); }
  CurrentLanguageField& operator=(LanguageCode language) {
    SetCurrentLanguage(language);
    return *this;
  }
};

}  // namespace Texts
