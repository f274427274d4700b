#pragma once
// The settings panel over the home menu: the version, the language (cycled through the offered ones and
// shown as a flag), the sound switch, the studio's pages and the rating action. The language and sound
// choices take effect at once and are saved.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/sprite.h"
#include "text/texts.h"

namespace jp {
class Image;
class Label;
}  // namespace jp

class Ctrl_Settings : public jp::Component {
public:
  jp::Ref<jp::Label> txtVersion;
  jp::Ref<jp::Image> imgBandera;
  std::vector<std::shared_ptr<jp::Sprite>> lImgBanderas;  // the flags, parallel to lIdiomas
  std::vector<Texts::LanguageCode> lIdiomas;              // the languages offered, in cycling order
  jp::Ref<jp::GameObject> goSonidoOn;
  jp::Ref<jp::GameObject> goSonidoOff;

  // Next language with +1, previous with -1, wrapping at both ends; applied at once and saved.
  void ClickSigIdioma(int iDir);
  // Flips the sound switch (the audio manager saves it) and shows the matching icon.
  void ClickSonido();
  // Shows the sound-on icon while the switch is on, the sound-off icon otherwise.
  void ActualizarVisionSonido();
  // The studio's pages and its developer page, opened in the browser.
  void ClickTwitter();
  void ClickInstagram();
  void ClickFacebook();
  void ClickMoreGames();
  // The game manager's rating action: the in-app prompt, or the store page when it is switched off.
  void ClickRate();
  // Closes the panel: its animator's "out" now, the panel's object deactivated 0.7 s of scaled time later.
  void CerrarSettings();

  void Reflect(jp::Reflector& r) override;
  void Start() override;

private:
  jp::Routine EsperarCerrar();
  void Open(const char* address);
  void ShowFlag(size_t i);

  int iIdioma = 0;
};
