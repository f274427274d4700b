#pragma once
// The privacy consent window of the home scene: a player whose device reports a country of the European
// list sees it, over everything, every time the scene starts until accepting the data-use policy; the
// acceptance is saved and reported as one analytics event. Players elsewhere never see it. Its texts, in
// five languages, are built in here rather than taken from the text table.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class Image;
class Label;
}  // namespace jp

class GDPR : public jp::Component {
public:
  // Plain saved setting: 1 once the question is settled (accepted, or a player outside the list).
  static constexpr const char* kShownKey = "GDPR_SHOWN";

  jp::Ref<jp::Image> blackCurtain;    // full-screen dark image, enabled exactly while the window shows
  jp::Ref<jp::GameObject> GDPRWindow;
  jp::Ref<jp::Label> acceptButtonText;
  jp::Ref<jp::Label> GDPRText;        // rich text with the policy link

  // The 27 country codes that see the window, in their order (GB in, CZ out).
  static const std::vector<std::string>& EuropeanCountries();

  // The accept button: settles the question for good, hides the window and sends "GDPR" = "Aceptar".
  void AcceptGDPR();
  // Opens the privacy policy page in the browser.
  void OpenPrivacyPolicy();
  // The body text's press: opens the policy when it landed on the linked phrase.
  void ClickText();

  void Reflect(jp::Reflector& r) override;
  void Awake() override;

private:
  bool IsUserInEurope();
  // Whether a list entry is the device's country (exact, case-sensitive).
  bool isEu(const std::string& entry) const;
  // The device's country code; nullopt when the platform has no locale to ask.
  static std::optional<std::string> GetLocaleCode();
  void EnableGDPRWindow(bool enable);
  void SetGDPRTexts();

  std::optional<std::string> localeCountry;
};
