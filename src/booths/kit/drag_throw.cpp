#include "booths/kit/drag_throw.h"

#include <algorithm>

#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"

using namespace jp;

namespace {
constexpr double kEdgeSlack = 1e-6;
}  // namespace

void DragSamples::Add(glm::vec2 pixels, double time) {
  if (!samples_.empty()) time = std::max(time, samples_.back().tMomento);
  samples_.push_back({glm::vec3(pixels, 0.0f), time});
  if (samples_.size() > kMaxSamples) samples_.pop_front();
}

void DragSamples::AddThinned(glm::vec2 pixels, double time) {
  const std::size_t n = samples_.size();
  if (n >= 2 && time - samples_[n - 2].tMomento < kMinSpacing) {
    samples_.back() = {glm::vec3(pixels, 0.0f), std::max(time, samples_.back().tMomento)};
    return;
  }
  Add(pixels, time);
}

glm::vec2 DragSamples::ThrowVector(float dpi) const {
  if (samples_.size() < 2) return {-1, -1};
  const pArrastre& last = samples_.back();
  const pArrastre* start = &last;
  for (auto it = samples_.rbegin() + 1; it != samples_.rend(); ++it) {
    // A sample 0.2 s older counts: frame times summed in double land within a hair of the edge, either
    // side of it, so the comparison allows a microsecond.
    if (it->tMomento + kWindow + kEdgeSlack < last.tMomento) break;
    start = &*it;
  }
  return {(last.posR.x - start->posR.x) / dpi, (last.posR.y - start->posR.y) / dpi};
}

glm::vec2 CapThrow(glm::vec2 v) {
  // Capping only the upward part turned a strong flick aimed a little aside into one thrown far aside:
  // the cap shortens the whole vector instead, so the flick keeps the direction the finger gave it.
  if (v.y <= kMaxThrowUp) return v;
  return v * (kMaxThrowUp / v.y);
}

void DragThrowable::Reflect(Reflector& r) {
  r.Field("cogible", cogible);
  r.Field("minX", minX);
  r.Field("maxX", maxX);
  r.Field("minY", minY);
  r.Field("maxY", maxY);
}

void DragThrowable::AddPuntoArrastre() { samples_.Add(Input::mousePosition(), Time::timeAsDouble()); }

void DragThrowable::AddSample(const PointerSample& s) { samples_.AddThinned(s.pixels, Time::timeOfInput(s.age)); }

glm::vec2 DragThrowable::ObtVectorTiro() const { return samples_.ThrowVector(Screen::dpi()); }

void DragThrowable::OnMouseDown() {
  if (!cogible) return;
  moving_ = true;
  if (auto* rb = GetComponent<Rigidbody>()) rb->useGravity = false;
  // The grab starts where and when the press began, also when the motion after it came in the same frame.
  const auto& events = Input::pointerSamples();
  std::size_t down = events.size();
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].kind == PointerSample::Kind::Down) {
      down = i;
      break;
    }
  grabFrame_ = Time::frameCount();
  if (down < events.size()) {
    grabTaken_ = down + 1;
    posMouse_ = glm::vec3(events[down].pixels, 0.0f);
    AddSample(events[down]);
  } else {
    grabTaken_ = events.size();
    posMouse_ = glm::vec3(Input::mousePosition(), 0.0f);
    AddPuntoArrastre();
  }
}

glm::vec2 DragThrowable::EndDrag(const PointerSample* release) {
  moving_ = false;
  if (release)
    AddSample(*release);
  else
    AddPuntoArrastre();
  glm::vec2 v = CapThrow(ObtVectorTiro());
  samples_.Clear();
  return v;
}

void DragThrowable::Update() {
  if (!moving_) return;
  // Every pointer event since the last frame (or since the grab) is a sample at its own time, up to a
  // release among them: a flick that began and ended inside one slow frame still throws.
  const auto& events = Input::pointerSamples();
  std::size_t from = grabFrame_ == Time::frameCount() ? grabTaken_ : 0;
  for (std::size_t i = from; i < events.size(); ++i) {
    if (events[i].kind == PointerSample::Kind::Up) {
      Thrown(EndDrag(&events[i]));
      return;
    }
    AddSample(events[i]);
  }
  if (Input::GetMouseButtonUp() && !Input::GetMouseButton()) {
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
