// The privacy consent window of the home scene: who sees it, its texts, accepting it, and that nothing
// below it takes a press while it shows.
#include "services/privacy_consent.h"

#include "home_fixture.h"
#include "platform/anim/animator.h"
#include "services/web_addresses.h"

using namespace jp;

namespace {

class Consent : public test::HomeScene {
protected:
  bool Shows() { return Active("Consent/Window"); }
  // The curtain is judged by whether its Image is enabled, the window by whether its object is
  // active.
  bool CurtainOn() { return Find("Consent/Curtain")->GetComponent<Image>()->enabled(); }
  // Whether the shown-setting is settled (1); -1 when it was never written.
  int Settled() { return Prefs::HasKey(GDPR::kShownKey) ? Prefs::GetInt(GDPR::kShownKey) : -1; }
};

}  // namespace

TEST(ConsentList, TwentySevenCodesInTheirOrderWithGreatBritainAndWithoutCzechia) {
  const auto& list = GDPR::EuropeanCountries();
  // Asserted before the fixed positions below are read, because a shorter list would put them out
  // of range.
  ASSERT_EQ(list.size(), 27u);
  EXPECT_EQ(list.front(), "AT");
  EXPECT_EQ(list[9], "DE");
  EXPECT_EQ(list[24], "ES");
  EXPECT_EQ(list.back(), "GB");
  EXPECT_EQ(std::count(list.begin(), list.end(), "CZ"), 0);
}

TEST_F(Consent, OnlyACountryOfTheListSeesTheWindowAndEveryOtherIsSettledAtOnce) {
  // Codes are compared exactly: "es" and the empty code count as outside the list, although "ES"
  // sees the window.
  struct Case {
    const char* country;
    bool shows;
  } cases[] = {{"GB", true}, {"ES", true}, {"DE", true}, {"SE", true}, {"CZ", false}, {"NO", false},
               {"CH", false}, {"US", false}, {"es", false}, {"gb", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("country \"") + c.country + "\"");
    // A country outside the list leaves a 1 behind. Without this, the 1 written for CZ would let
    // the NO case pass even if nothing were written for it.
    Prefs::DeleteKey(GDPR::kShownKey);
    app().SetCountryCode(c.country);
    Home();
    EXPECT_EQ(Shows(), c.shows);
    EXPECT_EQ(CurtainOn(), c.shows);
    EXPECT_EQ(Settled(), c.shows ? -1 : 1);
  }
}

TEST_F(Consent, TheTextsFollowTheGameLanguageInFiveVersionsWithTheBlueLink) {
  struct Case {
    Texts::LanguageCode language;
    const char* button;
    const char* leadStart;
    const char* link;
  } cases[] = {
      {Texts::ES, "Aceptar", "Nos tomamos muy en serio", "Política de Uso de datos."},
      {Texts::FR, "Acceptez", "Nous prenons très au sérieux", "politique d'utilisation des données."},
      {Texts::PT, "Aceite", "Nós levamos a proteção", "Política de uso de dados."},
      {Texts::IT, "Accettare", "Prendiamo molto sul serio", "politica di utilizzo dei dati."},
      {Texts::EN, "Accept", "We take the protection", "Usage Data Policy."},
      {Texts::DE, "Accept", "We take the protection", "Usage Data Policy."},
      {Texts::RU, "Accept", "We take the protection", "Usage Data Policy."},
      {Texts::ID, "Accept", "We take the protection", "Usage Data Policy."},
  };
  // One listed country serves all rows: the country decides whether the window shows, the language
  // only its wording. German, Russian and Indonesian have no version of their own and get the
  // English one.
  app().SetCountryCode("IT");
  Home();
  for (const Case& c : cases) {
    SCOPED_TRACE(Texts::LanguageName(c.language));
    GameManager::Instance->language_ = c.language;
    // Loads the scene again so that the window sets up its texts in the new language. It shows
    // each time because it is never accepted here.
    Home();
    ASSERT_TRUE(Shows());
    EXPECT_EQ(Text("Consent/Window/Accept/Caption"), c.button);
    const std::string body = Text("Consent/Window/Text");
    // A reverse search from position 0 can match only at the very start, so a result of 0 means
    // that the body begins with this lead.
    EXPECT_EQ(body.rfind(c.leadStart, 0), 0u) << body;
    const std::string tail = std::string(" <link=\"") + web_addresses::PrivacyPolicyLink() + "\"><color=\"blue\">" +
                             c.link + "</color></link>";
    // Guards the unsigned subtraction below, which would wrap round for a body shorter than the
    // tail.
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    // The second search starts 8 characters on, the length of one double break, so it must find
    // another one: two breaks, hence at least three paragraphs.
    EXPECT_EQ(body.find("<br><br>", body.find("<br><br>") + 8) != std::string::npos, true) << "three paragraphs";
  }
}

TEST_F(Consent, AcceptingSavesHidesAndSendsOneEventAndWithoutItTheWindowComesBack) {
  app().SetCountryCode("ES");
  Home();
  ASSERT_TRUE(Shows());
  Home();  // not accepted: back on the next start
  ASSERT_TRUE(Shows());
  EXPECT_EQ(Settled(), -1);

  GameManager::Instance->language_ = Texts::DE;  // the value sent never depends on the language
  Home();
  Tap("Consent/Window/Accept");
  EXPECT_FALSE(Shows());
  EXPECT_FALSE(CurtainOn());
  EXPECT_EQ(Settled(), 1);
  // Half a second in which a repeated or late event would still turn up before the list is
  // compared.
  Frames(30);
  EXPECT_EQ(analytics().Events(), (std::vector<AnalyticsEvent>{{"select_content", {{"GDPR", "Aceptar"}}}}));
  Home();
  EXPECT_FALSE(Shows());
  Frames(30);
  // The count stays at one after another start: a player who has accepted is not reported again.
  EXPECT_EQ(analytics().Events().size(), 1u);
}

TEST_F(Consent, WhileTheWindowShowsNoPressReachesTheMenuAndThePolicyControlOpensThePolicy) {
  app().SetCountryCode("FR");
  Home();
  ASSERT_TRUE(Shows());
  // Both taps aim at the centres of menu controls while the window is up. The proof is that
  // nothing happens: the panel stays closed and the menu's animator stays in Title.
  Tap("Menu/Play");
  Tap("Menu/SettingsButton");
  Frames(30);
  EXPECT_FALSE(Active("Menu/Settings"));
  EXPECT_EQ(Ctrl_Menu::Instance->hudMenu->GetComponent<Animator>()->currentState(), "Title");
  Tap("Consent/Window/Policy");
  EXPECT_EQ(app().Opened(), (std::vector<std::string>{web_addresses::PrivacyPolicyPage()}));
  EXPECT_TRUE(Shows());
  Tap("Consent/Window/Accept");
  // The same tap that failed before now opens the panel, which shows that the window had blocked
  // it and not a wrong position.
  Tap("Menu/SettingsButton");
  EXPECT_TRUE(Active("Menu/Settings"));
}
