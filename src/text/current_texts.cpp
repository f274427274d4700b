/*
 * Holds one shared record of owner, table and language for the text functions. The table counts
 * only while the owner stands, whereas the language outlives the owner.
 */
#include "text/current_texts.h"

#include "text/game_texts_container.h"

namespace Texts {
namespace {
struct Current {
  jp::Ref<jp::Component> owner;
  jp::Ref<GameTextsContainer> table;
  LanguageCode language = EN;
};
Current& State() {
  // Built on first use, so a call from another file's static initialisation finds it ready.
  static Current current;
  return current;
}
}  // namespace

void Attach(jp::Component& owner, jp::Ref<GameTextsContainer> table) {
  State().owner = &owner;
  State().table = table;
}

bool Attached() { return bool(State().owner); }

LanguageCode CurrentLanguage() { return State().language; }

void SetCurrentLanguage(LanguageCode language) { State().language = language; }

GameTextsContainer* CurrentTable() { return Attached() ? State().table.get() : nullptr; }

std::string Lookup(const std::string& textCode) {
  const GameTextsContainer* holder = CurrentTable();
  return holder ? holder->texts_.GetText(CurrentLanguage(), textCode) : textCode + " Key Not Found";
}

}  // namespace Texts
