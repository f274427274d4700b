#pragma once
// The booth frame every booth controller derives from: gravity, background loop, banner, barker call
// and first-time tutorial on entry; pause; the hand-over to the end-of-game screen.
#include <memory>
#include <string>

#include "frame/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class AudioSource;
class Sprite;
}  // namespace jp

class Juego : public jp::Component {
public:
  GameManager::juego juego = GameManager::dardos;
  jp::Ref<jp::GameObject> hudFinalPartida;
  jp::Ref<jp::GameObject> hudPausa;
  jp::Ref<jp::GameObject> hudTutorial;
  jp::Ref<jp::GameObject> hudRonda;
  std::string textoTutorial;
  std::shared_ptr<jp::Sprite> sproteTutorial;
  float gravedad = -9.81f;  // m/s^2 along the vertical axis
  bool terminando = false;

  // The booth's score and the tickets it earns; the end-of-game screen reads them right after Terminar.
  virtual int ObtPuntos() { return 0; }
  virtual int ObtTickets() { return 0; }

  // Called once by the booth when its component starts.
  void IniciarJuego();
  void IniciarMusicaFondo();
  void MostrarTutorial();
  // Pauses (time scale 0, pause panel) or resumes; ignored once the game has ended.
  void Pausar(bool pausar);
  // Called once by the booth when its game is over.
  void Terminar();

  // The saved key of this booth's tutorial flag ("tuto_" + booth name).
  std::string TutorialKey() const;

  // Back during play opens the pause panel, as the pause control does (the open panels answer first).
  bool OnBackButton() override;
  // Going to the background during play pauses, as the pause control does.
  void OnApplicationPause(bool paused) override;

  void Reflect(jp::Reflector& r) override;

private:
  jp::Ref<jp::AudioSource> asFondo;
};
