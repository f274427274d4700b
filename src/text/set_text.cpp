/*
 * Writes the text of textCode to the label found on the same object. Awake makes the first
 * attempt; Update repeats it until a lookup has gone through, then only when the current language
 * differs from the stored one.
 */
#include "text/set_text.h"

#include "platform/render/renderers.h"
#include "platform/ui/widgets.h"
#include "text/current_texts.h"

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
  if (!textChanged || (Texts::Attached() && Texts::CurrentLanguage() != language_)) CheckAndChangeText();
}

// With no table attached, textChanged stays as it was, so Update tries again next frame.
void SetText::CheckAndChangeText() {
  if (!Texts::Attached()) return;
  language_ = Texts::CurrentLanguage();
  text_ = Texts::Lookup(textCode);
  ApplyText(text_);
  textChanged = true;
}

// The interface label wins when the object has both kinds.
void SetText::ApplyText(const std::string& text) {
  if (textComponent)
    textComponent->SetText(text);
  else if (textProComponent)
    textProComponent->text = text;
}
