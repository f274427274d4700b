#pragma once
// A person at the claw machine who knows the case only from the screen: what is drawn in view reaches it
// as screen points, with the depth along the line of sight judged with an error; it reacts late, and it
// steers with the machine's keys as a player on the desktop does (hold an arrow, let go, tap to correct,
// Space to drop). It never reads a component's fields or an exact position.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "player/human.h"

// How a person sees and steers the claw; the defaults are a practised adult's. Reaction times are the
// booth players' (player::Human: about 250 ms, spread 60 ms).
struct HumanModel {
  double anticipation = 0.25;  // seconds early a person lets go of a held arrow: the reaction it expects
  double pressSpread = 0.03;   // seconds of error in how long a planned short press lasts
  double shortestPress = 0.05; // seconds: a tap is never shorter
  double depthError = 0.015;   // the distance along the line of sight is misjudged by this share (sd)
  double pixelError = 3;       // pixels (sd) of error in where on screen a thing is seen
  double goodEnough = 0.05;    // metres: closer than this (as judged) the person drops
  int corrections = 3;         // taps per axis at most before dropping anyway
};

// What the person sees of one drawn thing: where it is on screen and how far away it looks.
struct Glance {
  glm::vec2 screen{0.0f};  // pixels, origin bottom left
  float distance = 0;      // metres along the line of sight, as judged
  glm::vec3 world{0.0f};   // where the person thinks it stands
};

class ClawScreenPlayer {
public:
  // The game's own frame: one frame of 1/60 s with the keys as they are held.
  using FrameFn = std::function<void()>;

  ClawScreenPlayer(jp::Engine& engine, FrameFn frame, uint32_t seed, HumanModel model = {});

  // The plushes in view by their look (their template's name, e.g. "Peluche_osito"), those hidden behind
  // other prizes left out.
  std::vector<jp::GameObject*> VisiblePlushes();
  // The look of a plush: the name of what it was cloned from.
  static std::string LookOf(const jp::GameObject* plush);
  // Which plush a person goes for: of those in view and not in `owned` (looks), the one whose head seems
  // to stand highest; null when none is in view.
  jp::GameObject* Choose(const std::set<std::string>& owned);
  // Steers the claw over the plush's head as the screen shows it, then drops it (Space). Returns after
  // the drop; the caller waits for the verdict.
  void SteerAndDrop(jp::GameObject* plush);

private:
  std::optional<Glance> See(jp::GameObject* drawn, float depthBias);
  void Hold(jp::Key key, double seconds);
  void Wait(double seconds);

  jp::Engine& engine_;
  FrameFn frame_;
  HumanModel model_;
  player::Human human_;
};
