#include "claw/claw_price_label.h"

#include "frame/game_manager.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr const char* kPlace = "{0}";
}

void ClawPriceLabel::Reflect(Reflector& r) { r.Field("label", label); }

void ClawPriceLabel::Start() {
  if (!label) label = GetComponent<Label>();
}

void ClawPriceLabel::LateUpdate() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !label) return;
  // A new text from the text table (a language change) still holds the place for the price.
  if (label->text.find(kPlace) != std::string::npos) template_ = label->text, shownPrice_ = -1;
  if (template_.empty() || shownPrice_ == gm->ticketsParaGancho) return;
  std::string text = template_;
  for (size_t at; (at = text.find(kPlace)) != std::string::npos;)
    text.replace(at, std::char_traits<char>::length(kPlace), std::to_string(gm->ticketsParaGancho));
  label->SetText(text);
  shownPrice_ = gm->ticketsParaGancho;
}
