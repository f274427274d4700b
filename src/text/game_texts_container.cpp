#include "text/game_texts_container.h"

#include <optional>

#include "platform/core/debug.h"
#include "platform/services/services.h"
#include "text/current_texts.h"

bool GameTextsContainer::LoadShipped(Texts::Texts& into, std::string& error) {
  if (!jp::Services::IsSetUp()) {
    error = "Textos: no application services to read it from";
    return false;
  }
  auto text = jp::Services::App().ReadTextResource("Textos");
  if (!text) {
    error = "assets/Textos.csv: the text resource \"Textos\" is missing";
    return false;
  }
  if (!into.Load(*text, "assets/Textos.csv", error)) return false;
  // Any language can be chosen in the settings; one without a column would show codes everywhere.
  for (int i = 0; i < Texts::kLanguageCount; ++i) {
    const auto language = Texts::LanguageCode(i);
    if (into.HasLanguage(language)) continue;
    error = std::string("assets/Textos.csv:1: the header has no column for the language ") +
            Texts::LanguageName(language) + " (every language the player can choose needs one)";
    into = Texts::Texts();
    return false;
  }
  return true;
}

namespace {
std::optional<Texts::Texts>& Handed() {
  static std::optional<Texts::Texts> table;
  return table;
}
}  // namespace

void GameTextsContainer::UseLoaded(Texts::Texts table) { Handed() = std::move(table); }
void GameTextsContainer::Forget() { Handed().reset(); }

void GameTextsContainer::Awake() {
  if (Texts::Attached()) language_ = Texts::CurrentLanguage();
  // A holder already serves the table: this is a second copy, destroyed at the end of this frame.
  if (const GameTextsContainer* current = Texts::CurrentTable(); current && current != this) return;
  if (auto& handed = Handed()) {
    texts_ = std::move(*handed);
    handed.reset();
    return;
  }
  std::string error;
  // The program checked the file before the first scene; a fault here means it changed since.
  if (!LoadShipped(texts_, error)) jp::Debug::LogError(error);
}
