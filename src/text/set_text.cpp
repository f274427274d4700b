#include "text/set_text.h"

#include "frame/game_manager.h"
#include "platform/render/renderers.h"
#include "platform/ui/widgets.h"
#include "text/game_texts_container.h"

void SetText::Reflect(jp::Reflector& r) { r.Field("textCode", textCode); }

void SetText::Awake() {
  // Our labels render rich text, so the plain and the rich interface label are one component.
  textComponent = GetComponent<jp::Label>();
  textProUGUIComponent = textComponent;
  textProComponent = GetComponent<jp::TextMesh>();
  ApplyText("");
  if (!textCode.empty()) {
    CheckAndChangeText();
  } else {
    ApplyText("Missing");
    textChanged = true;
  }
}

void SetText::Update() {
  if (!textChanged || (GameManager::Instance && GameManager::Instance->language_ != language_)) CheckAndChangeText();
}

void SetText::CheckAndChangeText() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  language_ = gm->language_;
  GameTextsContainer* holder = gm->textsContainer_.get();
  text_ = holder ? holder->texts_.GetText(language_, textCode) : textCode + " Key Not Found";
  ApplyText(text_);
  textChanged = true;
}

void SetText::ApplyText(const std::string& text) {
  if (textComponent)
    textComponent->SetText(text);
  else if (textProComponent)
    textProComponent->text = text;
}
