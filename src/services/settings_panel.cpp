/*
 * Connects the settings panel's buttons to the objects that hold each setting. Start brings the
 * version, flag and switches in line with the current state; the sound and accessibility clicks
 * change the state first and then redraw the icons by reading it back, so the panel keeps no copy
 * of them. The language differs: iIdioma keeps the position in lIdiomas, which also picks the
 * flag. Closing runs as a routine, so the animation can play before the object is deactivated.
 */
#include "services/settings_panel.h"

#include "audio/audio_manager.h"
#include "frame/accessibility.h"
#include "frame/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "services/web_addresses.h"
#include "text/language_code_field.h"

using namespace jp;

void Ctrl_Settings::Reflect(Reflector& r) {
  r.Field("txtVersion", txtVersion);
  r.Field("imgBandera", imgBandera);
  r.Field("lImgBanderas", lImgBanderas);
  r.Field("lIdiomas", lIdiomas);
  r.Field("goSonidoOn", goSonidoOn);
  r.Field("goSonidoOff", goSonidoOff);
  r.Field("goRelaxedOn", goRelaxedOn);
  r.Field("goRelaxedOff", goRelaxedOff);
  r.Field("goReducedMotionOn", goReducedMotionOn);
  r.Field("goReducedMotionOff", goReducedMotionOff);
  r.Handler("ClickSigIdioma", [this](int iDir) { ClickSigIdioma(iDir); });
  r.Handler("ClickSonido", [this] { ClickSonido(); });
  r.Handler("ClickRelaxed", [this] { ClickRelaxed(); });
  r.Handler("ClickReducedMotion", [this] { ClickReducedMotion(); });
  r.Handler("ClickTwitter", [this] { ClickTwitter(); });
  r.Handler("ClickInstagram", [this] { ClickInstagram(); });
  r.Handler("ClickFacebook", [this] { ClickFacebook(); });
  r.Handler("ClickMoreGames", [this] { ClickMoreGames(); });
  r.Handler("ClickRate", [this] { ClickRate(); });
  r.Handler("CerrarSettings", [this] { CerrarSettings(); });
}

void Ctrl_Settings::Start() {
  // A mismatch is only reported: ShowFlag checks the index, so a language without a flag can still
  // be chosen.
  if (lImgBanderas.size() != lIdiomas.size())
    Debug::LogWarning("Ctrl_Settings on " + gameObject()->Path() + ": " + std::to_string(lIdiomas.size()) +
                      " languages but " + std::to_string(lImgBanderas.size()) + " flags");
  if (txtVersion) txtVersion->SetText("v " + (Services::IsSetUp() ? Services::App().Version() : std::string()));
  if (GameManager* gm = GameManager::Instance.get()) {
    for (size_t i = 0; i < lIdiomas.size(); ++i) {
      // If the current language is not offered, iIdioma stays 0 and the flag is left as it was;
      // the first click then steps from entry 0.
      if (lIdiomas[i] != gm->language_) continue;
      iIdioma = int(i);
      ShowFlag(i);
    }
  }
  ActualizarVisionSonido();
  ShowAccessibility();
}

void Ctrl_Settings::ClickSigIdioma(int iDir) {
  if (lIdiomas.empty()) return;
  iIdioma += iDir;
  // With five languages, +1 from 4 gives 5 and wraps to 0, while -1 from 0 gives -1 and wraps to
  // 4. The cast keeps the comparison signed: against an unsigned size, -1 would count as huge and
  // go to 0.
  if (iIdioma >= int(lIdiomas.size())) iIdioma = 0;
  if (iIdioma < 0) iIdioma = int(lIdiomas.size()) - 1;
  const Texts::LanguageCode language = lIdiomas[size_t(iIdioma)];
  if (GameManager* gm = GameManager::Instance.get()) gm->language_ = language;  // labels follow next frame
  ShowFlag(size_t(iIdioma));
  // Saved by name rather than by list position, so reordering lIdiomas does not change what a
  // saved choice means.
  Prefs::SetString(GameManager::PP_language, Texts::LanguageName(language));
  Prefs::Save();
}

void Ctrl_Settings::ClickSonido() {
  if (AudioManager* am = AudioManager::Instance.get()) am->SetVolume(!am->GetVolume());
  ActualizarVisionSonido();
}

void Ctrl_Settings::ActualizarVisionSonido() {
  // Without an audio manager the switch shows as off.
  const bool on = AudioManager::Instance && AudioManager::Instance->GetVolume();
  SetActiveIfAlive(goSonidoOff, !on);
  SetActiveIfAlive(goSonidoOn, on);
}

void Ctrl_Settings::ClickRelaxed() {
  Accessibility::SetRelaxed(!Accessibility::Relaxed());
  ShowAccessibility();
}

void Ctrl_Settings::ClickReducedMotion() {
  Accessibility::SetReducedMotion(!Accessibility::ReducedMotion());
  ShowAccessibility();
}

void Ctrl_Settings::ShowAccessibility() {
  // Each setting drives a pair of objects with opposite values, so the two icons of a pair never
  // contradict each other.
  const bool relaxed = Accessibility::Relaxed(), reduced = Accessibility::ReducedMotion();
  SetActiveIfAlive(goRelaxedOn, relaxed);
  SetActiveIfAlive(goRelaxedOff, !relaxed);
  SetActiveIfAlive(goReducedMotionOn, reduced);
  SetActiveIfAlive(goReducedMotionOff, !reduced);
}

void Ctrl_Settings::ShowFlag(size_t i) {
  if (imgBandera && i < lImgBanderas.size()) imgBandera->sprite = lImgBanderas[i];
}

void Ctrl_Settings::Open(const char* address) {
  if (Services::IsSetUp()) Services::App().OpenWebAddress(address);
}

void Ctrl_Settings::ClickTwitter() { Open(web_addresses::Twitter()); }
void Ctrl_Settings::ClickInstagram() { Open(web_addresses::Instagram()); }
void Ctrl_Settings::ClickFacebook() { Open(web_addresses::Facebook()); }
void Ctrl_Settings::ClickMoreGames() { Open(web_addresses::MoreGames()); }

void Ctrl_Settings::ClickRate() {
  if (GameManager* gm = GameManager::Instance.get()) gm->ClickRate();
}

void Ctrl_Settings::CerrarSettings() {
  SetTriggerOn(gameObject(), "out");
  StartRoutine(EsperarCerrar());
}

Routine Ctrl_Settings::EsperarCerrar() {
  // Gives the "out" animation time to play; deactivating at once would hide the panel before it
  // could be seen.
  co_await WaitForSeconds{0.7f};
  gameObject()->SetActive(false);
}
