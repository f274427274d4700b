#include "booths/throwing/dart.h"

#include "audio/audio_manager.h"
#include "booths/throwing/darts.h"
#include "platform/physics/rigidbody.h"

using namespace jp;

Ctrl_Dardo::Ctrl_Dardo() : RestingThrowable(Handling{7, false}) {}

void Ctrl_Dardo::Reflect(Reflector& r) {
  RestingThrowable::Reflect(r);
  r.Field("model", model);
  r.Field("stickSound", stickSound);
}

float Ctrl_Dardo::posXRelativo() const {
  return (transform().localPosition().x - minX) / (maxX - minX) * 2 - 1;
}

void Ctrl_Dardo::Thrown(glm::vec2 v) {
  if (Ctrl_JuegoDardos* booth = Ctrl_JuegoDardos::Instance.get()) booth->TirarArrastrando(v);
}

void Ctrl_Dardo::Parar() {
  Rigidbody* rb = GetComponent<Rigidbody>();
  if (!rb) return;
  // Only a dart that was flying makes the sound; the dart in hand is kinematic already.
  bool wasFlying = !rb->isKinematic;
  rb->isKinematic = true;
  rb->constraints = kFreezeAll;
  if (wasFlying && !stuck_) {
    stuck_ = true;
    AudioManager::PlayEffect(stickSound);
  }
}

void Ctrl_Dardo::Update() {
  RestingThrowable::Update();
  Rigidbody* rb = GetComponent<Rigidbody>();
  if (!model || !rb || rb->isKinematic) return;
  glm::vec3 v = rb->velocity();
  // Below a crawl the direction is noise; keep the last look.
  if (glm::dot(v, v) < 1.0f) return;
  Transform& t = model->transform();
  t.LookAt(t.position() + v);
}
