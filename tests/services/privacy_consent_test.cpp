// The privacy consent window of the home scene: who sees it, its texts, accepting it, and that nothing
// below it takes a press while it shows.
#include "services/privacy_consent.h"

#include "home_fixture.h"
#include "platform/anim/animator.h"
#include "platform/core/run_options.h"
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

TEST_F(Consent, TheTextsFollowTheGameLanguageInEveryLanguageWithTheBlueLink) {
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
      {Texts::DE, "Akzeptieren", "Wir nehmen den Schutz", "Datennutzungsrichtlinie."},
      {Texts::RU, "Принять", "Мы очень серьёзно", "политику использования данных."},
      {Texts::ID, "Terima", "Kami sangat serius", "Kebijakan Penggunaan Data."},
  };
  app().SetCountryCode("IT");
  Home();
  for (const Case& c : cases) {
    SCOPED_TRACE(Texts::LanguageName(c.language));
    GameManager::Instance->language_ = c.language;
    Home();
    ASSERT_TRUE(Shows());
    EXPECT_EQ(Text("Consent/Window/Accept/Caption"), c.button);
    const std::string body = Text("Consent/Window/Text");
    EXPECT_EQ(body.rfind(c.leadStart, 0), 0u) << body;
    const std::string tail = std::string(" <link=\"") + web_addresses::PrivacyPolicyLink() + "\"><color=\"blue\">" +
                             c.link + "</color></link>";
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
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

// The blue phrase at the end of the text is a link: a tap on it opens the policy page, a tap on the rest
// of the text opens nothing.
TEST_F(Consent, ATapOnTheBluePhraseOpensThePolicyAndTheRestOfTheTextDoesNot) {
  RunOptions o;  // the game's font, to lay the text out as it is drawn
  o.headless = true;
  o.root = JP_SOURCE_ROOT;
  SetOptions(o);
  app().SetCountryCode("DE");
  for (Texts::LanguageCode language : {Texts::EN, Texts::RU}) {
    SCOPED_TRACE(Texts::LanguageName(language));
    Home();
    GameManager::Instance->language_ = language;
    Home();
    ASSERT_TRUE(Shows());
    Frames(45);  // the window's opening animation ends
    auto* text = Find("Consent/Window/Text")->GetComponent<Label>();
    const UIRect r = text->gameObject()->GetComponent<RectTransform>()->screenRect();
    // Up the middle of the text from its bottom: the first linked words met, then that line across.
    std::vector<glm::vec2> onLink;
    float lineY = -1;
    for (float y = r.min.y; y < r.max().y && lineY < 0; y += 3)
      if (!text->LinkAt({r.center().x, y}).empty()) lineY = y;
    ASSERT_GE(lineY, 0) << "no linked words found";
    EXPECT_LT(lineY, r.center().y) << "the phrase ends the text";
    for (float x = r.min.x; x < r.max().x; x += 3)
      if (!text->LinkAt({x, lineY}).empty()) onLink.push_back({x, lineY});
    EXPECT_GT(onLink.back().x - onLink.front().x, 0.1f * r.size.x) << "a phrase of a few words";
    const size_t before = app().Opened().size();
    finger->next = glm::vec2(r.center().x, r.max().y - 10);  // the first line of the lead
    Frames(2);
    EXPECT_EQ(app().Opened().size(), before);
    finger->next = onLink[onLink.size() / 2];
    Frames(2);
    ASSERT_EQ(app().Opened().size(), before + 1);
    EXPECT_EQ(app().Opened().back(), web_addresses::PrivacyPolicyPage());
    EXPECT_TRUE(Shows()) << "the window stays until accepted";
  }
}

// Back while the window shows goes nowhere: not to the home's question to leave beneath it.
TEST_F(Consent, BackWhileTheWindowShowsIsTakenByItAndReachesNothingBeneath) {
  auto* back = engine.AddModule(std::make_unique<test::BackButton>());
  app().SetCountryCode("ES");
  Home();
  ASSERT_TRUE(Shows());
  back->due = true;
  Frames(30);
  EXPECT_TRUE(Shows());
  EXPECT_FALSE(Active("Menu/Quit/Panel")) << "the question to leave opened under the window";
  Tap("Consent/Window/Accept");
  Frames(30);
  EXPECT_FALSE(Active("Menu/Quit/Panel"));
  back->due = true;
  Frames(30);
  EXPECT_TRUE(Active("Menu/Quit/Panel")) << "once accepted, back on the title asks before leaving";
}
