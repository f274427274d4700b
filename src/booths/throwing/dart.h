#pragma once
// The dart: the one in hand follows the finger inside its drag box and is thrown on release; every thrown
// dart is a clone of it that sticks where it first touches something.
#include <memory>

#include <glm/glm.hpp>

#include "booths/kit/drag_throw.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_clip.h"

class Ctrl_Dardo : public RestingThrowable {
public:
  Ctrl_Dardo();

  // The drawn dart (a child): turned along the flight while the dart flies; null leaves the look alone.
  jp::Ref<jp::GameObject> model;
  // Played once when a flying dart sticks; null for none.
  std::shared_ptr<jp::AudioClip> stickSound;

  // A drag is under way.
  bool moviendoDardo() const { return dragging(); }
  // Where across its drag box the dart is: -1 at minX, +1 at maxX (local x of its parent).
  float posXRelativo() const;
  // Sticks the dart where it is: kinematic, every axis frozen.
  void Parar();
  // The dart has stuck (it flew and then met something).
  bool stuck() const { return stuck_; }

  // The gesture, then the look along the flight.
  void Update() override;
  // A dart sticks in the first solid thing it meets. A trigger (a balloon) does not stop it: the balloon
  // bursts and the dart flies on into the cork behind it instead of hanging in the air.
  void OnCollisionEnter(const jp::Collision&) override { Parar(); }
  void Reflect(jp::Reflector& r) override;

protected:
  // Hands the release to the running darts booth.
  void Thrown(glm::vec2 v) override;

private:
  bool stuck_ = false;
};
