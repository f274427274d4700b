#pragma once
// Keeps a label's text in the current language: shows the text of textCode, and follows a change of
// language on the next frame.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "text/texts.h"

namespace jp {
class Label;
class TextMesh;
}  // namespace jp

class SetText : public jp::Component {
public:
  std::string textCode;
  bool textChanged = false;

  // The text last looked up.
  const std::string& GetRawText() const { return text_; }

  void Reflect(jp::Reflector& r) override;
  void Awake() override;
  void Update() override;

private:
  void CheckAndChangeText();
  void ApplyText(const std::string& text);

  jp::Ref<jp::Label> textComponent;
  jp::Ref<jp::Label> textProUGUIComponent;
  jp::Ref<jp::TextMesh> textProComponent;
  std::string text_;
  Texts::LanguageCode language_ = Texts::EN;
};
