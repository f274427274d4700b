#pragma once
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/tintable.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace jp::test {

inline std::shared_ptr<AnimatorController> Controller(const std::string& text) {
  std::string error;
  auto c = AnimatorController::FromText(text, "test", error);
  EXPECT_TRUE(c) << error;
  return c;
}

// Receives animation events.
class Receiver : public Component {
public:
  int hits = 0, lastArg = 0;
  float at = -1;
  void Reflect(Reflector& r) override {
    r.Handler("Hit", [this](int a) {
      ++hits;
      lastArg = a;
      at = Time::unscaledTime();
    });
  }
};

// A component that takes its colour through the interface.
class Tinted : public Component, public Tintable {
public:
  Color color;
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }
};

// A component whose colour and fill are plain reflected fields.
class Fill : public Component {
public:
  float fillAmount = 0;
  Color color;
  void Reflect(Reflector& r) override {
    r.Field("fillAmount", fillAmount);
    r.Field("color", color);
  }
};

}  // namespace jp::test
