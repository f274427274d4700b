#pragma once
// The claw machine: a case holding a pile of plush prizes and points balls, a carriage steered over it
// with a joystick or the keyboard, a drop button, and a chute that pays what falls into it after the
// claw has opened.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/sprite.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class Animator;
class AudioSource;
class Collider;
class Image;
class Label;
}  // namespace jp

// One plush of the catalogue. Sits on an inactive data object of the scene that others refer to; read
// only while the game runs.
class Datos_Peluche : public jp::Component {
public:
  std::string sNombre;                  // display name, shown on the plush-won panel
  jp::Ref<jp::GameObject> pfPeluche;    // template of the 3D prize (with a Ctrl_PremioGancho and a body)
  std::shared_ptr<jp::Sprite> sPeluche;   // a picture of the prize
  std::shared_ptr<jp::Sprite> sPeluche2;  // the picture on the win panel and the shelf
  int idPeluche = 1;                    // 1 or more, unique; owned when "peluche_<id>" holds 1

  // The protected saved key of this plush's ownership.
  std::string SavedKey() const { return "peluche_" + std::to_string(idPeluche); }
  void Reflect(jp::Reflector& r) override;
};

// Every prize in the case: a plush (idPremio >= 1) or a points ball (idPremio <= 0).
class Ctrl_PremioGancho : public jp::Component {
public:
  int idPremio = 0;
  jp::Ref<jp::GameObject> goParent;  // where the prize goes back when the claw lets go (null: the scene root)
  jp::Ref<Datos_Peluche> soPremio;   // the record of a plush; null for a points ball

  // Takes the parent the prize was dropped under.
  void Start() override;
  // The claw's detector may take the prize; the chute's detector pays it and destroys it 0.1 s later.
  void OnTriggerEnter(jp::Collider* other) override;
  // Puts the prize back under goParent, so it falls from where it hangs.
  void SoltarDegancho();
  void Reflect(jp::Reflector& r) override;
};

// The machine of the claw scene: one paid try per scene load.
class Ctrl_JuegoGancho : public jp::Component {
public:
  // The machine of the running scene (set when it starts).
  static jp::Ref<Ctrl_JuegoGancho> Instance;

  jp::Ref<jp::GameObject> goGancho;  // the carriage; moves in its parent's local x and z
  float posXMin = -1, posXMax = 1, posYMin = -1, posYMax = 1;  // limits of local x and local z
  bool moviendo = false;  // the player may steer and drop; set by the lobby once paid
  jp::Ref<jp::Animator> animCuerda, animGancho;
  jp::Ref<Ctrl_PremioGancho> premioCogido;  // hangs in the claw, or null
  jp::Ref<jp::GameObject> goPartPremio;
  jp::Ref<jp::GameObject> panelWinPeluche, panelLose, panelWinPuntos;
  bool premioPuntos = false;   // a points ball reached the chute since the claw let go
  std::vector<jp::Ref<Datos_Peluche>> lPeluchesPosibles;  // at least 8; the first 11 always candidates
  jp::Ref<jp::GameObject> pfBolaPuntos;
  std::vector<jp::Ref<jp::GameObject>> lPuntosRespawn;
  jp::Ref<Datos_Peluche> pelucheCogido;  // the plush last taken
  bool premioPeluche = false;  // a plush reached the chute since the claw let go
  jp::Ref<jp::Image> imgPremioPeluche;
  jp::Ref<jp::Label> txtNombrePeluche;
  std::shared_ptr<jp::AudioClip> audio_premio, audio_NoPremio, audio_mover, audio_soltar;
  jp::Ref<jp::AudioSource> as_mover;  // the audio manager's looping source for audio_mover

  // Moves the carriage one frame's step; each of vMov.x (local x) and vMov.y (local z) is -1, 0 or 1.
  void MovGancho(glm::vec2 vMov);
  void MovGancho(float x, float y) { MovGancho(glm::vec2(x, y)); }
  // Drops the claw: the try is spent; nothing unless steering.
  void LanzarGancho();
  // Opens the claw and lets go of the prize.
  void SoltarGancho();
  // A prize reached the chute.
  void MostrarPartPremios();
  // Result panel buttons: home menu, or a fresh load of this scene.
  void ClickHome();
  void ClickReplay();

  // Drops 8 plushes and 18 points balls into the case.
  jp::Routine IniciarPremios();
  jp::Routine EsperarLanzar();
  jp::Routine EsperarSoltarHancho();
  jp::Routine EsperarPremioDado();

  // The plush catalogue indices that go into the case: the first 11, later ones 39 in 100, cut to 8.
  static std::vector<int> PickCandidates(int count);
  // The order the candidates fall into the case: shuffled, then those whose catalogue index is owned
  // (owned[j]) first, each group in its shuffled order.
  static std::vector<int> DropOrder(std::vector<int> candidates, const std::vector<bool>& owned);

  // Home position, gravity, the pile and the carriage sound.
  void Start() override;
  // Keyboard steering, drop (Space) and let-go (Left Control).
  void Update() override;
  // Back while steering: the try is given back and the lobby comes again; while the claw is on its way,
  // back waits for the verdict. The lobby and the result panels answer for themselves.
  bool OnBackButton() override;
  void OnDestroy() override;
  void Reflect(jp::Reflector& r) override;


private:
  glm::vec3 vPosIni{0.0f};
  float velMov = 20;
  bool premioEntregadoExito = false;
};

// The joystick knob: the offset from where the hold began steers the carriage and tilts the knob.
class Ctrl_JoystickGancho : public jp::Component {
public:
  bool pulsado = false;

  // The offset's direction on one axis: -1 below -20 px, +1 above 20 px, else 0.
  static int Direction(float pixels);

  void Start() override;
  void OnMouseDown() override;
  void Update() override;
  void Reflect(jp::Reflector& r) override;

private:
  glm::vec3 eulerIni{0.0f};
  glm::vec3 posRatonIni{0.0f};
};

// The drop button: pressed, it plays "pulsar" and drops the claw.
class Ctrl_BotonGancho : public jp::Component {
public:
  void OnMouseDown() override;
};
