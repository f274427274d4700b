// The settings panel of the home menu, played through real taps on the home scene.
#include "services/settings_panel.h"

#include "frame/accessibility.h"
#include "home_fixture.h"
#include "platform/core/motion.h"
#include "platform/render/sprite.h"
#include "services/web_addresses.h"

using namespace jp;

namespace {

// Adds shortcuts over HomeScene for the panel's state. Each one looks its object up anew, so it
// still holds after another Home() loads the scene again.
class Settings : public test::HomeScene {
protected:
  // Opens the panel with the menu's settings control; the panel starts on the next frame.
  void Open() {
    Tap("Menu/SettingsButton");
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's next
    // lines still run.
    ASSERT_TRUE(Active("Menu/Settings"));
    Frames(1);
  }
  Ctrl_Settings* panel() { return Find("Menu/Settings")->GetComponent<Ctrl_Settings>(); }
  // Sprites come back as shared pointers, so comparing two flags asks whether they are the same
  // sprite object, not whether they look alike.
  std::shared_ptr<Sprite> Flag() { return Find("Menu/Settings/Flag")->GetComponent<Image>()->sprite; }
  // The panel's languages and flags are parallel lists: the position of a language in the first
  // picks its flag in the second. The language must be in the list.
  std::shared_ptr<Sprite> FlagOf(Texts::LanguageCode language) {
    auto& l = panel()->lIdiomas;
    auto it = std::find(l.begin(), l.end(), language);
    EXPECT_NE(it, l.end());
    return panel()->lImgBanderas[size_t(it - l.begin())];
  }
  // Read from the game rather than from the panel, so the tests see that a tap changed the
  // language in use and not just the picture.
  Texts::LanguageCode Language() { return GameManager::Instance->language_; }
};

}  // namespace

TEST_F(Settings, TheControlOpensThePanelWithTheVersionTheCurrentFlagAndTheSoundIcon) {
  Home();
  EXPECT_FALSE(Active("Menu/Settings"));
  Open();
  EXPECT_EQ(Text("Menu/Settings/Version"), "v " + Services::App().Version());
  EXPECT_EQ(Flag(), FlagOf(Texts::EN));
  EXPECT_TRUE(Active("Menu/Settings/SoundOn"));
  EXPECT_FALSE(Active("Menu/Settings/SoundOff"));
  EXPECT_EQ(panel()->lIdiomas.size(), size_t(Texts::kLanguageCount)) << "every language of the text table";
  // FlagOf uses one index for both lists, so they must be equally long.
  EXPECT_EQ(panel()->lImgBanderas.size(), panel()->lIdiomas.size());
}

TEST_F(Settings, TheLanguageWrapsAtBothEndsAndIsSavedAtOnce) {
  Home();
  Open();
  const auto& list = panel()->lIdiomas;
  // Positions in the panel's list, before and after one tap. With eight languages, for example,
  // Next from 7 must give 0 and Prev from 0 must give 7.
  struct Case {
    size_t from;
    const char* button;
    size_t to;
  } cases[] = {{list.size() - 1, "Menu/Settings/NextLanguage", 0},
               {0, "Menu/Settings/PrevLanguage", list.size() - 1},
               {0, "Menu/Settings/NextLanguage", 1},
               {2, "Menu/Settings/PrevLanguage", 1}};
  // Each case starts where the last one ended and steps Next to its own start. The second ends on
  // the last language, so the third needs one Next, which wraps to 0; the third ends on 1, so the
  // fourth needs one more to reach 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button + std::string(" from ") + std::to_string(c.from));
    while (Language() != list[c.from]) Tap("Menu/Settings/NextLanguage");
    Tap(c.button);
    EXPECT_EQ(Language(), list[c.to]);
    EXPECT_EQ(Flag(), panel()->lImgBanderas[c.to]);
    // Checked with the panel still open, so the save can't wait for it to close. The setting holds
    // the language's name, not its number.
    EXPECT_EQ(Prefs::GetString(GameManager::PP_language), Texts::LanguageName(list[c.to]));
  }
}

TEST_F(Settings, EveryLabelFollowsALanguageChangeOnItsNextFrame) {
  Home();
  Open();
  EXPECT_EQ(Text("Menu/Title/Subtitle"), "Fairground games");
  EXPECT_EQ(Text("Menu/Settings/Title"), "Settings");
  EXPECT_EQ(Text("Menu/Settings/LanguageName"), "English");
  while (Language() != Texts::ES) Tap("Menu/Settings/NextLanguage");
  // The loop stops right after the tap that chose Spanish, so no frame has run since the change.
  EXPECT_EQ(Text("Menu/Title/Subtitle"), "Fairground games") << "the click lands after this frame's labels";
  Frames(1);
  EXPECT_EQ(Text("Menu/Title/Subtitle"), "Juegos de feria");
  EXPECT_EQ(Text("Menu/Settings/Title"), "Ajustes");
  EXPECT_EQ(Text("Menu/Settings/Sound/Caption"), "Sonido");
  EXPECT_EQ(Text("Menu/Play/Caption"), "Jugar");
  while (Language() != Texts::RU) Tap("Menu/Settings/NextLanguage");
  Frames(1);
  EXPECT_EQ(Text("Menu/Settings/Title"), "Настройки");
  EXPECT_EQ(Text("Menu/Settings/LanguageName"), "Русский");
}

TEST_F(Settings, TheSoundSwitchPressedTwiceReturnsToItsFirstStateShowingTheMatchingIcon) {
  for (bool startOn : {true, false}) {
    SCOPED_TRACE(startOn);
    Home();
    AudioManager::Instance->SetVolume(startOn);
    Open();
    // Starting with the sound on, the taps must give off and then on; starting with it off, on and
    // then off.
    for (bool expectOn : {!startOn, startOn}) {
      Tap("Menu/Settings/Sound");
      EXPECT_EQ(AudioManager::Instance->GetVolume(), expectOn);
      // The default of -1 keeps a setting that was never written from passing as off, which is 0.
      EXPECT_EQ(Prefs::GetInt(AudioManager::kSwitchKey, -1), expectOn ? 1 : 0);
      EXPECT_EQ(Active("Menu/Settings/SoundOn"), expectOn);
      EXPECT_EQ(Active("Menu/Settings/SoundOff"), !expectOn);
    }
    Tap("Menu/Settings/Close");
    // 45 frames are 0.75 seconds, enough for the panel to finish closing before the next round
    // loads the scene.
    Frames(45);
  }
}

TEST_F(Settings, TheAccessibilitySwitchesFlipSaveAtOnceAndShowTheirState) {
  Home();
  Open();
  struct Case {
    const char* button;
    const char* key;
    // A function rather than a stored value, so every check asks for the state as it is after the
    // latest tap.
    bool (*read)();
  } cases[] = {{"Menu/Settings/Relaxed", Accessibility::kRelaxedKey, Accessibility::Relaxed},
               {"Menu/Settings/ReducedMotion", Accessibility::kReducedMotionKey, Accessibility::ReducedMotion}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const std::string on = c.button + std::string("/On"), off = c.button + std::string("/Off");
    EXPECT_FALSE(c.read()) << "off until the player asks";
    EXPECT_FALSE(Active(on));
    EXPECT_TRUE(Active(off));
    for (bool expectOn : {true, false}) {
      Tap(c.button);
      EXPECT_EQ(c.read(), expectOn);
      EXPECT_EQ(Prefs::GetInt(c.key, -1), expectOn ? 1 : 0) << "saved at once";
      EXPECT_EQ(Active(on), expectOn);
      EXPECT_EQ(Active(off), !expectOn);
    }
  }
  // The loop above left this switch off, so the first tap turns it on and the second puts it back.
  Tap("Menu/Settings/ReducedMotion");
  EXPECT_TRUE(Motion::Reduced()) << "the engine follows the switch";
  Tap("Menu/Settings/ReducedMotion");
  EXPECT_FALSE(Motion::Reduced());
}

TEST_F(Settings, TheLinksOpenTheAddressesOfTheBuildAndRatingFollowsThePromptSwitch) {
  Home();
  Open();
  Tap("Menu/Settings/Twitter");
  Tap("Menu/Settings/Instagram");
  Tap("Menu/Settings/Facebook");
  Tap("Menu/Settings/MoreGames");
  auto& rating = static_cast<ScriptedRating&>(Services::Rating());
  Tap("Menu/Settings/Rate");  // the prompt is available: it is asked for
  EXPECT_EQ(rating.PromptCount(), 1);
  rating.SetSwitchedOff(true);
  Tap("Menu/Settings/Rate");  // switched off: the store page instead
  // Still one: the second tap asked for no prompt.
  EXPECT_EQ(rating.PromptCount(), 1);
  // Opened pages are compared in the order of the taps. The store comes once, at the end, because
  // the first tap on Rate showed the prompt and opened no page.
  EXPECT_EQ(app().Opened(), (std::vector<std::string>{web_addresses::Twitter(), web_addresses::Instagram(),
                                                      web_addresses::Facebook(), web_addresses::MoreGames(),
                                                      web_addresses::Store()}));
}

TEST_F(Settings, CloseWaitsSevenTenthsOfASecondAndTheLanguageIsKeptOnReopening) {
  Home();
  Open();
  // Moves off the starting language, so a panel that fell back to it on reopening would fail the
  // checks below.
  Tap("Menu/Settings/PrevLanguage");
  const Texts::LanguageCode chosen = Language();
  Tap("Menu/Settings/Close");  // pressed at the first frame, clicked at the second
  // Counted from the click in the tap's second frame: 38 frames are about 0.63 seconds, so the
  // panel still shows, and four more make 42, which is 0.7 seconds.
  Frames(38);
  EXPECT_TRUE(Active("Menu/Settings"));
  Frames(4);
  EXPECT_FALSE(Active("Menu/Settings"));
  Open();
  EXPECT_EQ(Flag(), FlagOf(chosen));
  EXPECT_EQ(Language(), chosen);
}

// While the panel closes, a tap on Play (under the panel's Instagram link) goes to Play: the closing
// card's link never takes it, however soon after the close it comes.
TEST_F(Settings, AClosingPanelLetsATapThroughToPlayAndOpensNoLink) {
  Home();
  // Even the longest wait, 30 frames plus the two of the tap, falls short of the 42 frames the
  // panel takes to close.
  for (int wait : {1, 5, 15, 30}) {
    SCOPED_TRACE("tapped " + std::to_string(wait) + " frames after the close");
    Open();
    Tap("Menu/Settings/Close");
    Frames(wait);
    Tap("Menu/Play");
    EXPECT_TRUE(app().Opened().empty()) << "the closing panel's link took the tap";
    Frames(45);
    EXPECT_FALSE(Active("Menu/Settings"));
    EXPECT_TRUE(Active("Menu/Booths")) << "the tap on Play opens the booth list";
    Tap("Menu/Back");
    Frames(30);
    // The next round starts from the title, so the test stops here if Back did not return to it.
    ASSERT_TRUE(Active("Menu/Play"));
  }
}
