#pragma once
// An engine with the headless drawing backend (540 x 1170 screen, no GL), the interface module and a
// canvas, plus a pointer that test steps move inside the frame's input step.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/run_options.h"
#include "platform/render/install.h"
#include "platform/ui/install.h"
#include "platform/ui/widgets.h"

namespace jp {

class ScriptedPointer : public Module {
public:
  std::deque<std::function<void()>> steps;  // one per frame
  void PollInput() override {
    if (steps.empty()) return;
    auto f = std::move(steps.front());
    steps.pop_front();
    if (f) f();
  }
};

class UiFixture : public ::testing::Test {
protected:
  void SetUp() override {
    RunOptions o;
    o.headless = true;
    SetOptions(o);
    Input::Reset();
    if (!pointerAfterInterface) pointer = engine.AddModule(std::make_unique<ScriptedPointer>());
    InstallUi(engine, o);
    InstallRender(engine, o);
    if (pointerAfterInterface) pointer = engine.AddModule(std::make_unique<ScriptedPointer>());
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
  }

  // A rectangle under parent (default: the canvas).
  GameObject* Rect(const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 pos,
                   glm::vec2 size, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent ? parent : canvas);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    return o;
  }
  void Frame() { engine.Frame(1.0 / 60); }

  Engine engine;
  // The pointer polls before the interface (as a window's events do) unless set before SetUp.
  bool pointerAfterInterface = false;
  ScriptedPointer* pointer = nullptr;
  GameObject* canvas = nullptr;
};

}  // namespace jp
