/*
 * Exposes the drawing components' fields by name, reads materials from JSON, looks up the active
 * light and scene settings, and computes particle motion. Bursts store no particles: Play records
 * a start time and a seed, and Particle derives everything else from those, the index and the
 * current time. The same inputs therefore give the same particle, in whatever order callers ask.
 */
#include "platform/render/renderers.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace jp {

// Keys are applied as they are met, so missing ones keep m's values and a failure can leave m
// partly changed.
bool Codec<Material>::Read(const nlohmann::json& j, Material& m, LoadContext& ctx, std::string& e) {
  if (!j.is_object()) {
    e = "expected a material {\"color\", \"emission\", \"texture\", \"smoothness\"}";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    bool ok = true;
    if (k == "color") ok = ReadColor(*it, m.color, e);
    else if (k == "emission") ok = ReadColor(*it, m.emission, e);
    else if (k == "texture") ok = Codec<std::shared_ptr<Sprite>>::Read(*it, m.texture, ctx, e);
    else if (k == "smoothness") ok = Codec<float>::Read(*it, m.smoothness, ctx, e);
    else {
      e = "unknown material key \"" + k + "\"";
      return false;
    }
    if (!ok) {
      // Puts the key in front, so the message tells which part of the material was wrong.
      e = k + ": " + e;
      return false;
    }
  }
  return true;
}

void MeshRenderer::Reflect(Reflector& r) {
  r.Field("mesh", mesh);
  r.Field("material", material);
}

void SpriteRenderer::Reflect(Reflector& r) {
  r.Field("sprite", sprite);
  r.Field("color", color);
  r.Field("flipX", flipX);
  r.Field("flipY", flipY);
  r.Field("sortingOrder", sortingOrder);
}

void TextMesh::Reflect(Reflector& r) {
  r.Field("text", text);
  r.Field("characterSize", characterSize);
  r.Field("maxWidth", maxWidth);
  r.Field("color", color);
  r.Field("anchor", anchor);
  r.Field("alignment", alignment);
  r.Field("bold", bold);
}

void Light::Reflect(Reflector& r) {
  r.Field("color", color);
  r.Field("intensity", intensity);
}

Light* Light::main() {
  if (!Engine::Exists()) return nullptr;
  return Engine::Get().FirstActiveComponent<Light>();
}

void RenderSettings::Reflect(Reflector& r) {
  r.Field("ambientColor", ambientColor);
  r.Field("sky", sky);
  r.Field("skyTopColor", skyTopColor);
  r.Field("skyHorizonColor", skyHorizonColor);
  r.Field("fog", fog);
  r.Field("fogColor", fogColor);
  r.Field("fogStart", fogStart);
  r.Field("fogEnd", fogEnd);
}

RenderSettings* RenderSettings::current() {
  if (!Engine::Exists()) return nullptr;
  return Engine::Get().FirstActiveComponent<RenderSettings>();
}

void ParticleBurst::Reflect(Reflector& r) {
  r.Field("count", count);
  r.Field("duration", duration);
  r.Field("speed", speed);
  r.Field("spread", spread);
  r.Field("size", size);
  r.Field("gravity", gravity);
  r.Field("startColor", startColor);
  r.Field("endColor", endColor);
  r.Field("loop", loop);
  r.Handler("Play", [this] { Play(); });
}

void ParticleBurst::OnEnable() { Play(); }

void ParticleBurst::Play() {
  startTime_ = Time::timeAsDouble();
  ++bursts_;
  // Effects must not draw from the game's seeded generator: that would change the game's own draws.
  seed_ = unsigned(sequence() * 2654435761ull) ^ (bursts_ * 40503u);
}

float ParticleBurst::age() const {
  if (startTime_ < 0) return -1;
  // Subtracting in double before narrowing keeps short ages precise late in a long run.
  float a = float(Time::timeAsDouble() - startTime_);
  if (loop && duration > 0) a = std::fmod(a, duration);
  return a;
}

namespace {
// Scrambles x so that neighbouring inputs give unrelated results from 0 to 1 inclusive; the 24
// bits kept fit a float exactly.
float Hash01(unsigned x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return float(x & 0xFFFFFF) / float(0xFFFFFF);
}
}  // namespace

bool ParticleBurst::Particle(int i, glm::vec3& position, Color& c, float& diameter) const {
  float t = age();
  if (t < 0 || duration <= 0 || i < 0 || i >= count) return false;
  // With duration 2 and 5 seconds elapsed, age is 1 and cycle is 2; the cycle changes the hash
  // input, so each loop looks different.
  unsigned cycle = loop ? unsigned((Time::timeAsDouble() - startTime_) / duration) : 0;
  unsigned base = seed_ + cycle * 7919u + unsigned(i) * 104729u;
  // Lives last 60 to 100 percent of duration, so particles die at different moments but not after
  // the burst's end.
  float life = duration * (0.6f + 0.4f * Hash01(base + 1));
  if (t > life) return false;
  // A direction within the cone around up, spread evenly over the cap.
  float cosMax = std::cos(glm::radians(glm::clamp(spread, 0.0f, 180.0f)));
  // Equal height bands of a sphere have equal area, so an even draw of height covers the cap
  // evenly: a spread of 60 degrees draws cz from 0.5 to 1.
  float cz = 1 - Hash01(base + 2) * (1 - cosMax);
  float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
  float phi = Hash01(base + 3) * glm::two_pi<float>();
  glm::vec3 local(sz * std::cos(phi), cz, sz * std::sin(phi));
  float v = speed * (0.5f + 0.5f * Hash01(base + 4));
  // Interface bursts ignore the object's transform and report offsets from the burst's own origin.
  glm::vec3 dir = interfaceSpace ? local : transform().rotation() * local;
  glm::vec3 origin = interfaceSpace ? glm::vec3(0) : transform().position();
  // Gravity acts along -y however the object is turned. Straight up at speed 3 with gravity 4, a
  // particle is 3 - 2 = 1 above its origin after one second.
  position = origin + dir * v * t + glm::vec3(0, -0.5f * gravity * t * t, 0);
  float k = t / life;
  glm::vec4 col = glm::mix(startColor.vec(), endColor.vec(), k);
  c = {col.r, col.g, col.b, col.a};
  diameter = size * (1.0f - 0.5f * k);
  return true;
}

}  // namespace jp
