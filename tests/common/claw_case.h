#pragma once
// The claw machine's case and pile on their own, for the physics benchmarks and tests: the case's ten walls
// (floor 1 m thick, the chute at the front left) and 8 plush spheres and 18 points balls with the claw
// scene's sizes, masses, drags and frictions, in copies of the machine 10 m apart. Run under the claw's
// gravity of 90 m/s^2. The bodies are plain (not swept for their own sake), as Godot's copy of the pile.
#include <glm/glm.hpp>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace jp::claw_case {

struct Pile {
  std::vector<Rigidbody*> bodies;
  std::vector<GameObject*> objects;
};

// How the pile comes in. Grid: every body at once in a loose grid over the floor, each layer shifted.
// Points: every body at once from the game's ten drop points over the case's middle (a ring of eight at
// two heights and two in the centre), several from one point, as when the game drops faster than frames
// come: a crowd that lands on the bodies below it.
enum class Drop { Grid, Points };

inline void AddWall(Pile& p, glm::vec3 at, glm::vec3 scale) {
  GameObject* o = GameObject::Create("Wall");
  o->transform().SetPosition(at);
  o->transform().SetLocalScale(scale);
  o->AddComponent<BoxCollider>();
  p.objects.push_back(o);
}

// Where body i of machine `copy` starts, relative to its machine.
inline glm::vec3 StartOf(int i, int copy, Drop drop) {
  if (drop == Drop::Grid) {
    const int layer = i / 9, k = i % 9;
    return {-0.3f + 0.7f * float(k % 3) + 0.1f * float(layer), 0.6f + 0.6f * float(layer),
            -0.8f + 0.85f * float(k / 3) + 0.05f * float(layer)};
  }
  const int point = (7 * i + 3 * copy) % 10;
  if (point >= 8) return {0.45f, point == 8 ? 1.8f : 2.2f, 0};
  const float a = float(point) * 0.785398f;
  return {0.45f + 0.34f * std::cos(a), point % 2 ? 2.0f : 1.6f, 0.34f * std::sin(a)};
}

inline void AddMachine(Pile& p, int copy, Drop drop) {
  const glm::vec3 o(10.0f * float(copy), 0, 0);
  AddWall(p, o + glm::vec3(0.4f, -0.5f, 0), {2.2f, 1, 2.6f});     // floor
  AddWall(p, o + glm::vec3(-1.1f, -0.5f, 0.4f), {0.8f, 1, 1.8f});  // floor beside the chute
  AddWall(p, o + glm::vec3(-1.75f, 1.75f, 0), {0.5f, 4.5f, 3.6f});
  AddWall(p, o + glm::vec3(1.75f, 1.75f, 0), {0.5f, 4.5f, 3.6f});
  AddWall(p, o + glm::vec3(0, 1.75f, 1.55f), {3.0f, 4.5f, 0.5f});
  AddWall(p, o + glm::vec3(0, 1.6f, -1.55f), {3.0f, 4.2f, 0.3f});
  AddWall(p, o + glm::vec3(-0.7f, 0.3f, -0.9f), {0.08f, 0.6f, 0.8f});  // the chute's rims
  AddWall(p, o + glm::vec3(-1.1f, 0.3f, -0.5f), {0.8f, 0.6f, 0.08f});
  AddWall(p, o + glm::vec3(-1.1f, -1.8f, -0.9f), {0.8f, 0.4f, 0.8f});
  AddWall(p, o + glm::vec3(0, -0.9f, -2.05f), {4.0f, 2.2f, 1.0f});
  for (int i = 0; i < 26; ++i) {
    const bool plush = i < 8;
    GameObject* b = GameObject::Create(plush ? "Plush" : "Ball");
    b->transform().SetPosition(o + StartOf(i, copy, drop));
    auto* s = b->AddComponent<SphereCollider>();
    s->radius = plush ? 0.25f : 0.17f;
    s->friction = plush ? 0.8f : 0.5f;
    auto* rb = b->AddComponent<Rigidbody>();
    rb->mass = plush ? 0.4f : 0.2f;
    rb->drag = plush ? 0.4f : 0.3f;
    rb->angularDrag = plush ? 0.6f : 0.4f;
    p.bodies.push_back(rb);
    p.objects.push_back(b);
  }
}

// Copies of the machine with their piles, dropped in.
inline Pile Build(int copies, Drop drop) {
  Pile p;
  for (int c = 0; c < copies; ++c) AddMachine(p, c, drop);
  return p;
}

// Everything built (gone at the end of the next frame).
inline void Remove(Pile& p) {
  for (GameObject* o : p.objects) Destroy(o);
  p = {};
}

// Bodies below the bottom of their machine's floor (y = -1) and not in the chute (which ends at x = -0.7
// and y = -2): through the floor, falling for ever.
inline int Through(const Pile& p) {
  int n = 0;
  for (const Rigidbody* rb : p.bodies) {
    const glm::vec3 at = rb->transform().position();
    const float x = at.x - 10.0f * std::round(at.x / 10.0f);
    n += at.y < -2.5f || (at.y < -1.0f && x > -0.7f) ? 1 : 0;
  }
  return n;
}

inline int Awake(const Pile& p) {
  int n = 0;
  for (const Rigidbody* rb : p.bodies) n += rb->IsSleeping() ? 0 : 1;
  return n;
}

}  // namespace jp::claw_case
