#include "text/game_texts_container.h"

#include "frame/game_manager.h"
#include "platform/core/debug.h"
#include "platform/services/services.h"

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
  return into.Load(*text, "assets/Textos.csv", error);
}

void GameTextsContainer::Awake() {
  std::string error;
  // The program checked the file before the first scene; a fault here means it changed since.
  if (!LoadShipped(texts_, error)) jp::Debug::LogError(error);
  if (GameManager::Instance) language_ = GameManager::Instance->language_;
}
