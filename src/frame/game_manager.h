#pragma once
// The one component that lives for the whole run: lives and their wall-clock recharge, the ticket
// balance, the protected saved values, the current language, and the pacing of advert breaks.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/services/ads.h"
#include "text/current_texts.h"
#include "text/texts.h"

namespace jp {
class Label;
}
class GameTextsContainer;

class GameManager : public jp::Component {
public:
  enum juego { dardos = 0, boxeo = 1, skeeball = 2, disparo = 3, tarros = 4, portero = 5, camellos = 6, topos = 7 };
  // The value name of a booth ("dardos" ... "topos"), which its saved keys carry.
  static const char* SavedName(juego j);

  // The surviving manager (null before the first one wakes).
  static jp::Ref<GameManager> Instance;

  // The language of all text on screen; held by the text layer, which the labels read.
  Texts::CurrentLanguageField language_;
  jp::Ref<GameTextsContainer> textsContainer_;
  float tUltimoIntersticial = 0;  // scaled seconds since the program started
  float tFrecuenciaIntersticial = 45;
  int numVidas = 10;
  int numTickets = 0;
  int numMaxVidas = 10;
  int ticketsParaGancho = 5;
  bool InstaJuegos = false;
  jp::Ref<jp::GameObject> goPopupIntersRewarded;
  jp::Ref<jp::GameObject> goPopupIntersRewardedPremio;
  bool esperarRewardedIntersticial = false;
  jp::Ref<jp::Label> txtTiempoInters;
  jp::Ref<jp::GameObject> goNoTickets;
  jp::Ref<jp::Label> rewardAmount;  // inside the reward notice: the tickets just paid ("+5")

  static const std::string sNumVidas, sNumTickets, sUltimaRecarga, PP_language, PP_audioOnOff;

  // An int of the protected store; valorDefecto when absent.
  int ObtValorGuardado(const std::string& sNombreParam, int valorDefecto);
  // Writes an int to the protected store (on disk when the call returns).
  void SetValorGuardado(const std::string& sNombreParam, int iValor);
  int ObtNumTickets();
  // Adds to the balance (negative spends); the sum saturates at the limits of a 32-bit int.
  void AddTickets(int numTickets);
  // The life count brought up to date with the wall-clock recharge.
  int ObtNumVidas();
  // Takes one life; at the maximum the recharge clock starts now.
  void QuitarVida();
  // Sets the recharge clock to now minus segundosMenos (whole seconds since 1970 UTC, 64-bit).
  void GuardarUltimaRecargaVidas(int segundosMenos);
  // Rises by one whenever the saved life count or ticket balance changes: every counter on screen
  // compares it once a frame and redraws when it moved.
  int BalanceVersion() const { return balanceVersion_; }
  // Asks for an advert break: rewarded interstitial and interstitial in turn, spaced in scaled time.
  void MostrarIntersticial();
  void ClickNoIntersticialRewarded();
  void ClickOkIntersRewarded();
  void MostrarSinTickets(bool mostrar);
  void ClickRate();
  void DebugPrint(const std::string& sDebug);
  void RewardedInterstitialAdCompletedHandler(const std::string& network, const std::string& placement);
  void RewardedInterstitialAdSkippedHandler(const std::string& network, const std::string& placement);

  void Reflect(jp::Reflector& r) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  jp::Routine MostrarPopupIntersticialRewarded();
  jp::Routine EsperarCerrarOkIntersRewarded();
  static long long NowSeconds();
  // Writes the life count or the balance; a changed value moves BalanceVersion.
  void SaveBalanceValue(const std::string& key, int value);
  void ShowReward(int tickets);

  int segundo1Vida = 300;
  bool tocaIntersReward = true;
  int subCompleted_ = 0, subSkipped_ = 0;
  int balanceVersion_ = 0;
};
