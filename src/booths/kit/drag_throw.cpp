#include "booths/kit/drag_throw.h"

#include <algorithm>

#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"

using namespace jp;

void DragSamples::Add(glm::vec2 pixels, float time) {
  samples_.push_back({glm::vec3(pixels, 0.0f), time});
  if (samples_.size() > kMaxSamples) samples_.pop_front();
}

glm::vec2 DragSamples::ThrowVector(float dpi) const {
  if (samples_.size() < 2) return {-1, -1};
  const pArrastre& last = samples_.back();
  const pArrastre* start = &last;
  for (auto it = samples_.rbegin() + 1; it != samples_.rend(); ++it) {
    // Summed in single precision before the comparison, so a sample exactly 0.2 s older still counts.
    float reach = it->tMomento + kWindow;
    if (!(reach >= last.tMomento)) break;
    start = &*it;
  }
  return {(last.posR.x - start->posR.x) / dpi, (last.posR.y - start->posR.y) / dpi};
}

glm::vec2 CapThrow(glm::vec2 v) { return {v.x, std::min(v.y, 2.0f)}; }

void DragThrowable::Reflect(Reflector& r) {
  r.Field("cogible", cogible);
  r.Field("minX", minX);
  r.Field("maxX", maxX);
  r.Field("minY", minY);
  r.Field("maxY", maxY);
}

void DragThrowable::AddPuntoArrastre() { samples_.Add(Input::mousePosition(), Time::time()); }

glm::vec2 DragThrowable::ObtVectorTiro() const { return samples_.ThrowVector(Screen::dpi()); }

void DragThrowable::OnMouseDown() {
  if (!cogible) return;
  moving_ = true;
  if (auto* rb = GetComponent<Rigidbody>()) rb->useGravity = false;
  posMouse_ = glm::vec3(Input::mousePosition(), 0.0f);
  AddPuntoArrastre();
}

glm::vec2 DragThrowable::EndDrag() {
  moving_ = false;
  AddPuntoArrastre();
  glm::vec2 v = CapThrow(ObtVectorTiro());
  samples_.Clear();
  return v;
}

void DragThrowable::Update() {
  if (!moving_) return;
  if (Input::GetMouseButtonUp()) {
    Thrown(EndDrag());
    return;
  }
  DragStep();
}

void DragThrowable::DragStep() {
  glm::vec3 now(Input::mousePosition(), 0.0f);
  if (handling_.follow <= 0) {
    posMouse_ = now;
    AddPuntoArrastre();
    return;
  }
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->SetVelocity(glm::vec3(0.0f));
    rb->SetAngularVelocity(glm::vec3(0.0f));
  }
  float d = Screen::dpi();
  glm::vec3 delta = now - posMouse_;
  Transform& t = transform();
  t.SetPosition(t.position() + glm::vec3(delta.x / d * handling_.follow, delta.y / d * handling_.follow, 0.0f));
  glm::vec3 local = t.localPosition();
  bool pastTop = local.y > maxY;
  local.x = std::clamp(local.x, minX, maxX);
  local.y = std::clamp(local.y, minY, maxY);
  t.SetLocalPosition(local);
  posMouse_ = now;
  AddPuntoArrastre();
  if (handling_.throwPastTop && pastTop) Thrown(EndDrag());
}

void RestingThrowable::Start() {
  if (guardadoINicio) return;
  posIni = transform().position();
  rotIni = transform().rotation();
  guardadoINicio = true;
}

void RestingThrowable::Recolocar() {
  transform().SetPosition(posIni);
  transform().SetRotation(rotIni);
}
