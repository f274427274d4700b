/*
 * Shows a data consent window at start to players whose country code is on a fixed list, until
 * they accept. Awake decides from the saved flag first and the country second, and
 * EnableGDPRWindow fills in the texts and switches the curtain and window together. AcceptGDPR
 * saves the flag, closes the window and reports the acceptance to analytics. A tap on the policy
 * phrase goes through ClickText to OpenPrivacyPolicy, which can also be called directly as a
 * handler.
 */
#include "services/privacy_consent.h"

#include <algorithm>

#include "frame/game_manager.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "services/firebase_manager.h"
#include "services/web_addresses.h"

using namespace jp;

namespace {

// One language's words for the window. SetGDPRTexts joins lead and link into one sentence, so lead
// must end where the policy's name can follow. The initialisers below are positional: button,
// link, lead.
struct ConsentTexts {
  const char* button;
  const char* link;
  const char* lead;  // ends with a space; <br><br> between paragraphs
};

const ConsentTexts kSpanish = {
    "Aceptar", "Política de Uso de datos.",
    "Nos tomamos muy en serio la protección de tus datos personales, por lo que no recopilamos datos "
    "confidenciales. Puedes jugar y divertirte de forma segura.<br><br>Usamos identificadores para proporcionar "
    "soporte técnico, analizar errores, ofrecer estadísticas del juego y mostrar anuncios relevantes.<br><br>Para "
    "continuar, por favor acepta nuestra "};
const ConsentTexts kFrench = {
    "Acceptez", "politique d'utilisation des données.",
    "Nous prenons très au sérieux la protection de vos données personnelles et ne collectons pas de données "
    "sensibles. Vous pouvez jouer et vous amuser en toute sécurité.<br><br>Nous utilisons des identifiants pour "
    "fournir un support technique, analyser les erreurs, proposer des statistiques de jeu et diffuser des "
    "annonces pertinentes.<br><br>Pour continuer, acceptez notre "};
const ConsentTexts kPortuguese = {
    "Aceite", "Política de uso de dados.",
    "Nós levamos a proteção dos seus dados pessoais muito a sério, por isso, não coletamos dados confidenciais. "
    "Você pode jogar e se divertir de uma maneira segura.<br><br>Usamos identificadores para fornecer suporte "
    "técnico, analisar erros, oferecer estatísticas de jogos e exibir anúncios relevantes.<br><br>Para continuar, "
    "aceite nossa "};
const ConsentTexts kItalian = {
    "Accettare", "politica di utilizzo dei dati.",
    "Prendiamo molto sul serio la protezione dei dati personali, quindi non raccogliamo dati riservati. Puoi "
    "giocare e divertirti in sicurezza.<br><br>Utilizziamo gli identificatori per fornire supporto tecnico, "
    "analizzare errori, offrire statistiche sui giochi e mostrare annunci pertinenti.<br><br>Per continuare, si "
    "prega di accettare la nostra "};
const ConsentTexts kEnglish = {
    "Accept", "Usage Data Policy.",
    "We take the protection of your personal data very seriously so we don\u2019t collect any sensitive data. You "
    "can play and have fun in a safe way.<br><br>We use identifiers to provide product support, analyze errors, "
    "offer game statistics and serve relevant ads.<br><br>To continue, please accept our "};

const ConsentTexts kRussian = {
    "Принять", "политику использования данных.",
    "Мы очень серьёзно относимся к защите ваших персональных данных, поэтому не собираем никаких "
    "конфиденциальных данных. Вы можете играть и веселиться в безопасности.<br><br>Мы используем "
    "идентификаторы, чтобы оказывать техническую поддержку, анализировать ошибки, вести игровую статистику и "
    "показывать подходящую рекламу.<br><br>Чтобы продолжить, пожалуйста, примите нашу "};
const ConsentTexts kGerman = {
    "Akzeptieren", "Datennutzungsrichtlinie.",
    "Wir nehmen den Schutz deiner persönlichen Daten sehr ernst und erheben daher keine sensiblen Daten. Du "
    "kannst sicher spielen und Spaß haben.<br><br>Wir verwenden Kennungen, um Produktsupport zu leisten, Fehler zu "
    "analysieren, Spielstatistiken anzubieten und passende Werbung zu zeigen.<br><br>Um fortzufahren, akzeptiere "
    "bitte unsere "};
const ConsentTexts kIndonesian = {
    "Terima", "Kebijakan Penggunaan Data.",
    "Kami sangat serius melindungi data pribadi Anda, jadi kami tidak mengumpulkan data sensitif apa pun. Anda "
    "dapat bermain dan bersenang-senang dengan aman.<br><br>Kami menggunakan pengenal untuk memberikan dukungan "
    "produk, menganalisis kesalahan, menyediakan statistik permainan, dan menampilkan iklan yang relevan.<br><br>"
    "Untuk melanjutkan, harap terima "};

// Every language the game speaks has the window's own words: a Russian, German or Indonesian player
// otherwise met an English window with its one policy control in their language.
const ConsentTexts& TextsFor(Texts::LanguageCode language) {
  switch (language) {
    case Texts::ES: return kSpanish;
    case Texts::FR: return kFrench;
    case Texts::PT: return kPortuguese;
    case Texts::IT: return kItalian;
    case Texts::RU: return kRussian;
    case Texts::DE: return kGerman;
    case Texts::ID: return kIndonesian;
    // English, and any language code without a case above. A new language needs both its own
    // ConsentTexts and a case here, or its players get the English window.
    default: return kEnglish;
  }
}

}  // namespace

// Upper-case two-letter codes, matched by exact equality in isEu, so a code in lower case would
// match nothing. The list is built on the first call and lives until the program ends, which keeps
// the returned reference valid.
const std::vector<std::string>& GDPR::EuropeanCountries() {
  static const std::vector<std::string> list = {"AT", "BE", "BG", "HR", "CY", "DK", "EE", "FI", "FR",
                                                "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT",
                                                "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};
  return list;
}

void GDPR::Reflect(Reflector& r) {
  r.Field("blackCurtain", blackCurtain);
  r.Field("GDPRWindow", GDPRWindow);
  r.Field("acceptButtonText", acceptButtonText);
  r.Field("GDPRText", GDPRText);
  // The handlers are found by these names, and each captures this, so none may run once the
  // component is gone.
  r.Handler("AcceptGDPR", [this] { AcceptGDPR(); });
  r.Handler("OpenPrivacyPolicy", [this] { OpenPrivacyPolicy(); });
  r.Handler("ClickText", [this] { ClickText(); });
}

// The saved flag means the window need not be shown, not that the player accepted: it is also set
// for players outside the listed countries. Once it is set, later starts skip the country lookup
// altogether.
void GDPR::Awake() {
  if (Prefs::GetInt(kShownKey, 0) != 0) {
    EnableGDPRWindow(false);
  } else if (IsUserInEurope()) {
    EnableGDPRWindow(true);  // nothing saved: it comes back at every start until accepted
  } else {
    EnableGDPRWindow(false);
    Prefs::SetInt(kShownKey, 1);
    Prefs::Save();
  }
}

// The services have to be set up before Awake runs for the country to be known; without them there
// is no code to compare.
std::optional<std::string> GDPR::GetLocaleCode() {
  if (!Services::IsSetUp()) return std::nullopt;
  return Services::App().CountryCode();
}

bool GDPR::isEu(const std::string& entry) const { return localeCountry && entry == *localeCountry; }

bool GDPR::IsUserInEurope() {
  const std::vector<std::string>& list = EuropeanCountries();
  // Must be stored before the search below, because isEu compares each entry with this member.
  // With "FR" the search stops at the ninth entry; with "US" it runs through all 27 and answers
  // false.
  localeCountry = GetLocaleCode();
  if (!localeCountry) return false;
  return std::any_of(list.begin(), list.end(), [this](const std::string& e) { return isEu(e); });
}

void GDPR::EnableGDPRWindow(bool enable) {
  // The texts go in before the window is activated, so it opens in the player's language. Closing
  // leaves them as they are.
  if (enable) SetGDPRTexts();
  // The curtain is switched as a component and the window as a whole object, so both calls are
  // needed to show or hide the pair.
  if (blackCurtain) blackCurtain->SetEnabled(enable);
  SetActiveIfAlive(GDPRWindow, enable);
}

void GDPR::SetGDPRTexts() {
  // Read each time the window opens; without a game manager the window speaks English.
  const Texts::LanguageCode language = GameManager::Instance ? GameManager::Instance->language_ : Texts::EN;
  const ConsentTexts& t = TextsFor(language);
  if (acceptButtonText) acceptButtonText->SetText(t.button);
  if (GDPRText) {
    // The link tag is what LinkAt looks for. Its id must not be empty, since ClickText takes an
    // empty answer as a miss, and the label must keep richText on or LinkAt finds nothing. In
    // English the tagged phrase is "Usage Data Policy.", straight after "please accept our ".
    GDPRText->SetText(std::string(t.lead) + "<link=\"" + web_addresses::PrivacyPolicyLink() + "\"><color=\"blue\">" +
                      t.link + "</color></link>");
  }
}

// The flag is written to storage before the window closes and before anything is reported, so the
// acceptance is kept even when there is no analytics front.
void GDPR::AcceptGDPR() {
  Prefs::SetInt(kShownKey, 1);
  Prefs::Save();
  EnableGDPRWindow(false);
  if (FirebaseManager* fm = FirebaseManager::Instance.get()) {
    // The value is the same whatever language the window was shown in, so acceptances are reported
    // under one name. The front queues the event if its service is not ready yet.
    fm->FirebaseEvent("GDPR", "Aceptar");
  } else {
    Debug::LogWarning("GDPR: no analytics front, the acceptance is saved but not reported");
  }
}

// The id returned by LinkAt serves only to tell a hit from a miss; the page opened is chosen in
// OpenPrivacyPolicy. LinkAt allows some slack around the phrase, a quarter of its box's height on
// each side.
void GDPR::ClickText() {
  // The blue phrase looks like a link, so a tap on it opens the policy; the rest of the text does nothing.
  if (GDPRText && !GDPRText->LinkAt(Input::mousePosition()).empty()) OpenPrivacyPolicy();
}

// Does nothing while the services are not set up. Reading the policy neither saves the flag nor
// closes the window, so the player still has to accept.
void GDPR::OpenPrivacyPolicy() {
  if (Services::IsSetUp()) Services::App().OpenWebAddress(web_addresses::PrivacyPolicyPage());
}
