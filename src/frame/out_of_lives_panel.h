#pragma once
// The out-of-lives panel: watching a rewarded advert refills the lives.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class Ctrl_SinVidas : public jp::Component {
public:
  void ClickCerrar();
  void ClickVerAnuncio();
  // Sets the lives to the maximum (the recharge clock is left as it is) and closes the panel.
  void RecargarVidas();
  void RewardedAdCompletedHandler();
  void RewardedAdSkippedHandler();

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(jp::Reflector& r) override;

private:
  jp::Routine EsperarCerrar();
  int subCompleted_ = 0, subSkipped_ = 0;
};
