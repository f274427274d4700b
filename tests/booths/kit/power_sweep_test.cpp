/*
 * Steps a PowerSweep by hand and checks its force together with the arrow of the gauge passed to
 * each call. A ready press starts the sweep, steps move the force only while it runs, and a press
 * during the run returns true for the throw.
 */
#include "booths/kit/power_sweep.h"

#include <gtest/gtest.h>

#include "booths/kit/power_gauge.h"
#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {

class PowerSweepTest : public ::testing::Test {
protected:
  PowerSweepTest() {
    GameObject* hud = GameObject::Create("Gauge");
    gauge = hud->AddComponent<Ctrl_IndicadorFuerza>();
    GameObject* arrow = GameObject::Create("Arrow");
    arrow->transform().SetParent(&hud->transform(), false);
    gauge->imgFlecha = arrow->AddComponent<Image>();
  }
  float arrowY() const { return gauge->imgFlecha->transform().localPosition().y; }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest step, so a product just under a whole number loses none:
    // 1.1 s gives 110 steps.
    for (int i = 0; i < int(seconds * 100 + 0.5f); ++i) sweep.Step(0.01f, gauge);
  }

  Engine engine;
  Ctrl_IndicadorFuerza* gauge = nullptr;
  PowerSweep sweep;
};

TEST_F(PowerSweepTest, SwingsBetweenItsLimitsAndTheGaugeFollows) {
  EXPECT_FALSE(sweep.Press(true, gauge));
  EXPECT_TRUE(sweep.pulsadoDisparar);
  EXPECT_FLOAT_EQ(arrowY(), -266);
  Run(1.1f);
  EXPECT_FLOAT_EQ(sweep.fuerzaAct, 1100);
  EXPECT_EQ(sweep.iDir, -1);
  EXPECT_FLOAT_EQ(arrowY(), 266);
  Run(1.1f);
  EXPECT_NEAR(sweep.fuerzaAct, 0, 1e-3f);
  // At 1000 a second, half a second from the bottom gives 500.
  Run(0.5f);
  EXPECT_NEAR(sweep.fuerzaAct, 500, 1e-2f) << "turned at the bottom and rises again";
  EXPECT_TRUE(sweep.Press(false, gauge)) << "a press while running throws, ready or not";
}

TEST_F(PowerSweepTest, APressWhenNotReadyDoesNothing) {
  // A nonzero start would expose a refused press that reset the force.
  sweep.fuerzaAct = 300;
  EXPECT_FALSE(sweep.Press(false, gauge));
  EXPECT_FALSE(sweep.pulsadoDisparar);
  EXPECT_FLOAT_EQ(sweep.fuerzaAct, 300);
  sweep.Step(1, gauge);
  EXPECT_FLOAT_EQ(sweep.fuerzaAct, 300) << "an idle sweep does not move";
}

}  // namespace
