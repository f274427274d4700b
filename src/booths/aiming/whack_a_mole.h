#pragma once
// The whack-a-mole booth: figures pop out of holes at random; the player hits moles, leaves carrots to
// go down by themselves and keeps off cats, against a time bar that points fill and escapes drain.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "frame/juego.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class Image;
class RectTransform;
class SpriteRenderer;
class TextMesh;
}  // namespace jp

// One hole: sits on the hole's pop-up object, which also carries the hole's animator ("salir",
// "esconderse") and the collider that takes presses. The object is inactive while the hole is free.
class Ctrl_AgujeroTopo : public jp::Component {
public:
  enum tipoActivo { topo = 0, zanahoria = 1, gato = 2 };

  jp::Ref<jp::GameObject> goTopo, goZanahoria, goGato;
  tipoActivo tipo = topo;
  bool activo = false;         // in use, from SetTipo until EsperarDesactivar frees it
  bool escondiendose = false;  // on its way down: presses and the timeout no longer count
  float tEsconderse = -1;      // scaled seconds before the figure goes down by itself
  jp::Ref<jp::GameObject> goPartGolpe;  // hit effect; also where this hole's score pop-ups start
  jp::Ref<jp::GameObject> partTopoMareado, partGatoMareado;
  jp::Ref<jp::SpriteRenderer> srTopo, srGato, srZanaoria;

  // Brings the hole up with the given figure (activates the hole's object).
  void SetTipo(tipoActivo pTipo);

  // Counts down the figure's time up; when it runs out the figure goes down and is booked.
  void Update() override;
  // The player's hit.
  void OnMouseDown() override;
  void Reflect(jp::Reflector& r) override;

  // A hit mole or cat: goes down after 0.5 s of scaled time.
  jp::Routine EsperarGolpeo();
  // Frees the hole 1 s of scaled time after it started going down.
  jp::Routine EsperarDesactivar();

  float pace = 1;  // set by the booth: relaxed play brings figures up and down a third slower

private:
  void Trigger(const char* name);
};

// The booth controller: the time bar, the waves of figures and the score.
class Ctrl_JuegoTopos : public Juego {
public:
  // The booth of the running scene (set when it starts); holes call back through it.
  static jp::Ref<Ctrl_JuegoTopos> Instance;

  std::vector<jp::Ref<Ctrl_AgujeroTopo>> lAgujeros;  // the draw never picks the last one
  int iPuntos = 0;                                   // never below 0
  jp::Ref<jp::TextMesh> txtPuntos;
  float fTiempoMax = 45;  // seconds of the full time bar
  float fTiempoAct = 0;   // seconds left, within [0, fTiempoMax]
  bool iniciado = false;
  jp::Ref<jp::Image> imgBarraTiempo;
  jp::Ref<jp::GameObject> pfPuntosTiro;  // inactive score pop-up template (a Ctrl_PuntosGanados)
  jp::Ref<jp::RectTransform> rtHud;
  int aciertosSeguidos = 0;  // streak of good actions
  int fDificultad = 1;       // difficulty level, from the score
  std::vector<std::shared_ptr<jp::AudioClip>> lSonidosGolpe, lSonidosTopo;
  std::shared_ptr<jp::AudioClip> audio_gato, audio_puntos, audio_error;

  // Brings one free hole up with a random figure; nothing when nine draws meet busy holes.
  void ActivarAgujeroAleatorio();
  // The wave driver: ends once the booth has stopped.
  jp::Routine LoopPrueba();
  // Writes iPuntos into txtPuntos.
  void ActualizarPuntuacion();
  // Books an amount won (negative: lost) at a world point: streak doubling, score, pop-up, time,
  // difficulty and sound. Ignored once the time has run out.
  void AddPuntos(int iCantidad, glm::vec3 vPos);
  int ObtPuntos() override;
  // Tickets for iPuntos on the ladder starting at 1 with step 1.
  int ObtTickets() override;

  // Booth start: the clock, the waves, then the frame.
  void Start() override;
  // Runs the time bar down and ends the booth when it is empty.
  void Update() override;
  void OnDestroy() override;
  void Reflect(jp::Reflector& r) override;

private:
  float pace_ = 1;  // relaxed play: the waves and the figures a third slower
};
