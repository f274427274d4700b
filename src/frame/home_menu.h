#pragma once
// The home menu of the scene "Jollyport": lives and tickets, the menu song, the barker's greeting, and the
// ways into a booth (one life each) or the claw machine.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class AudioSource;
class Label;
}  // namespace jp

class Ctrl_Menu : public jp::Component {
public:
  // The menu of the home scene last started (null once its scene has gone).
  static jp::Ref<Ctrl_Menu> Instance;

  jp::Ref<jp::GameObject> goSettings;
  jp::Ref<jp::GameObject> goRanking;
  jp::Ref<jp::GameObject> goSinVidas;  // the out-of-lives panel, inactive until needed
  std::vector<jp::Ref<jp::GameObject>> lGoCorazones;  // [0] empty heart, [1] full heart with the count
  jp::Ref<jp::Label> txtNumVidas;
  jp::Ref<jp::Label> txtNumTickets;
  jp::Ref<jp::GameObject> goBrilloBotGancho;  // glow on the claw button while a try is affordable
  std::shared_ptr<jp::AudioClip> audio_cancion;
  jp::Ref<jp::AudioSource> asCancion;  // the audio manager's manual source playing the song, set at start
  jp::Ref<jp::GameObject> hudMenu;     // the menu's interface; its animator takes "insta-juegos"
  std::vector<std::shared_ptr<jp::AudioClip>> lAudios_barraquero;  // greetings, at least one
  jp::Ref<jp::GameObject> goRate;

  // Starts booth iJuego (a GameManager::juego, 0..7) for one life, or opens the out-of-lives panel at 0.
  void IniciarJuego(int iJuego);
  // Stops the song and goes to the claw machine; costs no life.
  void ClickGancho();
  // Shows the full heart with the life count, or the empty heart at 0 lives.
  void ActualizarVidas();
  // The click sound, for buttons that do nothing else.
  void AudioClick();
  // The settings control: opens the settings panel (goSettings) with a click.
  void ClickSettings();
  // Answers the rating invitation: saves "rate" = 1, hides it, and shows the prompt when rate is true.
  void ClickRate(bool rate);

  // The build-table name of booth iJuego's scene, or null when iJuego is not a booth.
  static const char* BoothSceneName(int iJuego);

  void Start() override;
  // Redraws lives, tickets and the claw glow within a frame of a change of the saved balance.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

private:
  jp::Routine LoopActualizarCorazones();
  jp::Routine SaludoBarraquero();
  void ShowTickets(int tickets);
  int seenBalance_ = -1;
};
